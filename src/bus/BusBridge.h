#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "automation/Dispatch.h"
#include "bus/BusTypes.h"

namespace quorbel::bus {

class BridgeNode;
class DirectConnection;
class DirectRoute;
class IncomingCall;
class RemoteObject;
struct DirectPendingCall;

// The bridge between Dispatch and one bus connection. It publishes local objects (those handed
// to a peer, and class factories) under the interface org.quorbel.Dispatch, and carries calls
// on remote objects (RemoteObject) out to their peers.
//
// Security: an exported object answers only the peers it was handed to (directly, or by a
// peer that held it, through Grant); class factories answer only peers of this user. A
// reference a peer sends is honoured only when it names that peer's own object, one of ours
// the peer holds, or another peer's object this bridge handed to it.
//
// Lifetime: each peer's references are counted per object; Release gives them back and a peer
// that leaves the bus gives back all of its own. An object no peer holds any more is dropped.
//
// Outgoing calls are sent asynchronously and awaited in a local event loop, so that the peer's
// calls back into this process and the operator's input are served meanwhile; a peer that
// leaves ends the wait at once with error 462.
//
// Route: the bus introduces two bridges; from the first call on, they talk over a direct
// connection of their own (DirectRoute) when both offer one, as the same peers as on the bus.
class BusBridge : public QObject {
    Q_OBJECT
  public:
    // direct: whether this bridge offers and asks for direct connections (unless
    // QUORBEL_BUS_DIRECT=0 switches them off for the process).
    explicit BusBridge(const QDBusConnection& connection, QObject* parent = nullptr,
                       bool direct = true);
    ~BusBridge() override;

    const QDBusConnection& connection() const { return connection_; }
    QString uniqueName() const { return connection_.baseService(); }

    // Serves the class factory of progId (creating through the class registry) at classPath().
    void publishClass(const std::string& progId);
    // Registers progId with the class registry as the class of that ProgID on the bus.
    void registerRemoteClass(const std::string& progId, const QString& busName);

    // Object references, for the marshalling of one peer's values.
    BusObjectRef exportObject(const DispatchPtr& object, const QString& peer);
    DispatchPtr importObject(const BusObjectRef& ref, const QString& peer);

    // A call on a remote object, awaited in a local event loop. By-reference arguments come back.
    Variant call(const QString& service, const QString& path, std::string_view member,
                 InvokeKind kind, std::span<Variant> args);
    // Gives back references received from a peer (a proxy that goes away).
    void release(const QString& service, const QString& path, uint count);

    size_t exportedObjects() const { return objects_.size(); }
    // The path a local object is published under, empty when it is not.
    QString pathOf(const Dispatch* object) const {
        auto found = paths_.find(object);
        return found == paths_.end() ? QString() : found->second;
    }
    int callsInFlight() const { return callsInFlight_; }
    // Whether the innermost event loop running now is one in which a call awaits its peer's
    // reply (not a loop opened inside it, such as a dialog shown while the peer's call back is
    // served). Such a loop exists only because the call crosses processes: in one process the
    // call would still be running.
    bool isAwaitingReply() const;
    bool isPeerGone(const QString& peer) const { return gone_.contains(peer); }
    // Whether calls to peer go over a direct connection.
    bool isDirectTo(const QString& peer) const;

    // Called when a peer has left the bus, with the objects it had created through a class
    // factory and held until then (already released from the table).
    std::function<void(const QString& peer, const std::vector<DispatchPtr>& created)>
        onPeerVanished;

    // Called for every Invoke, before it is sent (outgoing) or run (incoming), with the object's
    // path: lets a caller follow the calls between two processes in order.
    std::function<void(const QString& path, bool incoming)> onInvoke;

  signals:
    void peerVanished(const QString& peer);
    // An object was released or an incoming call ended: the idle state may have changed.
    void activityChanged();

  private:
    friend class BridgeNode;
    friend class DirectRoute;
    struct Exported {
        DispatchPtr object;
        std::map<QString, int64_t> holders;  // peer -> references it holds
        QString creator;                     // the peer whose CreateInstance made it
    };

    // A call from caller (a unique bus name), over the bus or a direct connection.
    struct Incoming {
        IncomingCall& call;
        const QString& caller;
    };
    // False when the call is none of the bridge's (QtDBus answers introspection on the bus).
    bool handleMessage(IncomingCall& call, const QString& caller);
    void handleInvoke(const Incoming& in, const DispatchPtr& object, bool isClass);
    void handleRelease(const Incoming& in);
    void handleGrant(const Incoming& in);
    void handleProperties(const Incoming& in);
    bool mayCall(const Incoming& in, bool isClass);
    // The direct connection calls to service take when it is open (asking for one on the first
    // call), nullptr when they go through the bus.
    DirectConnection* directTo(const QString& service, bool mayOpen);
    // Sends a call that wants no answer (Release, Grant) on the route to service.
    void sendTo(const QString& service, const QString& path, const char* member,
                const QVariant& argument);
    Variant callOverBus(const QString& service, const QString& path, const QVariantList& invoke,
                        std::span<Variant> args);
    Variant callDirect(DirectConnection& via, const QString& service, const QString& path,
                       const QVariantList& invoke, std::span<Variant> args);
    Variant readInvokeReply(const QString& service, const QString& sender,
                            const QVariantList& reply, std::span<Variant> args);
    // Waits in a local event loop until the call is answered; false when peer left meanwhile
    // (or, with a timeout, when the time ran out).
    bool awaitReply(QDBusPendingCall& pending, const QString& peer);
    bool awaitReply(DirectPendingCall& pending, const QString& peer, int timeoutMs = -1);
    void runWait(QEventLoop& loop, const QString& peer);
    bool isSameUser(const QString& peer);
    // Whether peer (a unique name) is service or owns it.
    bool isOwner(const QString& peer, const QString& service);
    QString resolvePeer(const QString& name);
    // Watches a peer's unique name; false when it is not (or no longer) on the bus.
    bool watchPeer(const QString& peer);
    void peerLeft(const QString& peer);
    void dropHolder(const QString& path, const QString& peer, int64_t count);
    // Takes back our objects handed to peer in a message that never went out: the peer will
    // never release them.
    void unhand(const std::vector<QString>& paths, const QString& peer);

    QDBusConnection connection_;
    std::unique_ptr<BridgeNode> node_;
    std::unique_ptr<DirectRoute> direct_;
    QDBusServiceWatcher watcher_;
    std::map<QString, Exported> objects_;       // path -> object
    std::map<const Dispatch*, QString> paths_;  // object -> path
    std::map<QString, DispatchPtr> classes_;    // class path -> factory
    std::map<std::pair<QString, QString>, std::weak_ptr<RemoteObject>> proxies_;
    QSet<QString> watched_;
    QSet<QString> gone_;
    QSet<QString> sameUser_;
    std::vector<uint> waitLoopLevels_;  // the loop level of each call's wait, outermost first
    quint64 nextObject_ = 1;
    int callsInFlight_ = 0;
};

}  // namespace quorbel::bus
