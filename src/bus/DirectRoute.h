#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <map>
#include <memory>
#include <vector>

class QDBusServer;
class QTemporaryDir;

namespace quorbel::bus {

class BusBridge;
class DirectRoute;

// One direct connection to a peer. Its identity is the peer's unique bus name, learnt from the
// token the peer was given over the bus (Hello); before that it carries nothing but the Hello.
class DirectLink : public QDBusVirtualObject {
    Q_OBJECT
  public:
    DirectLink(DirectRoute& route, QDBusConnection connection);
    ~DirectLink() override;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override;
    QString introspect(const QString&) const override { return {}; }
    // Stops handing the connection's messages and its closing to the route.
    void detach();
    bool isDetached() const { return detached_; }

    QDBusConnection connection;
    QString peer;  // empty until the Hello

  public slots:
    void disconnected();

  private:
    DirectRoute& route_;
    bool detached_ = false;
};

// The direct route: D-Bus connections of their own between this bridge and its peers, past the
// bus daemon, once the bus has introduced them.
//
// The offering side listens on a socket in a folder of its own below $XDG_RUNTIME_DIR (0700, the
// socket 0600); a peer of the same user asks it over the bus for the address and a one-time token
// (Open), connects and presents the token (Hello), which names the connection after the peer's
// unique bus name. Both ends check that the other end of the socket is a process of this user.
// When anything of that fails, the reason is logged and the bus carries the calls as before.
class DirectRoute : public QObject {
    Q_OBJECT
  public:
    explicit DirectRoute(BusBridge& bridge);
    ~DirectRoute() override;

    // The open connection to peer, or nullptr.
    const QDBusConnection* connectionTo(const QString& peer) const;
    // Asks peer for a direct connection unless that was tried before; the wait serves calls as
    // the bridge's calls do. On failure the bus stays the route to that peer.
    void open(const QString& peer);
    // Answers a peer's Open, received over the bus.
    QDBusMessage answerOpen(const QDBusMessage& message, const QString& caller);
    // Closes the connections of a peer that left.
    void forget(const QString& peer);

    // Whether the direct route is switched off for this process (QUORBEL_BUS_DIRECT=0).
    static bool isDisabled();

  signals:
    // A direct connection to an identified peer was closed by the other end.
    void closed(const QString& peer);

  private:
    friend class DirectLink;
    bool handle(DirectLink& link, const QDBusMessage& message);
    void hello(DirectLink& link, const QDBusMessage& message);
    bool listen(QString& why);
    void accept(const QDBusConnection& connection);
    DirectLink* adopt(const QDBusConnection& connection);
    void close(DirectLink* link);
    void lost(DirectLink* link);

    BusBridge& bridge_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<QDBusServer> server_;
    std::vector<std::unique_ptr<DirectLink>> links_;
    std::map<QString, DirectLink*> byPeer_;
    std::map<QString, QString> tokens_;  // peer -> the token it was given
    QSet<QString> tried_;
};

}  // namespace quorbel::bus
