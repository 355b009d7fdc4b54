#include "bus/BusBridge.h"

#include <unistd.h>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusVirtualObject>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <climits>
#include <optional>

#include "automation/AutomationError.h"
#include "automation/ClassRegistry.h"
#include "bus/BusProtocol.h"
#include "bus/ClassFactory.h"
#include "bus/DirectConnection.h"
#include "bus/DirectRoute.h"
#include "bus/IncomingCall.h"
#include "bus/RemoteObject.h"
#include "bus/VariantMarshal.h"

namespace quorbel::bus {

// Receives every message for a path below /org/quorbel and hands it to the bridge.
class BridgeNode : public QDBusVirtualObject {
  public:
    explicit BridgeNode(BusBridge& bridge) : bridge_(bridge) {}
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        BusIncomingCall call(message, bridge_.connection_);
        return bridge_.handleMessage(call, message.service());
    }
    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.quorbel.Dispatch\">"
            "<method name=\"Invoke\"><arg name=\"member\" type=\"s\" direction=\"in\"/>"
            "<arg name=\"kind\" type=\"y\" direction=\"in\"/>"
            "<arg name=\"args\" type=\"av\" direction=\"in\"/>"
            "<arg name=\"result\" type=\"v\" direction=\"out\"/>"
            "<arg name=\"args\" type=\"av\" direction=\"out\"/></method>"
            "<method name=\"Release\"><arg name=\"count\" type=\"u\" direction=\"in\"/></method>"
            "<method name=\"Grant\"><arg name=\"peer\" type=\"s\" direction=\"in\"/></method>"
            "</interface>");
    }

  private:
    BusBridge& bridge_;
};

namespace {

// The marshalling context of one peer.
class PeerMapper : public ObjectMapper {
  public:
    PeerMapper(BusBridge& bridge, QString peer) : bridge_(bridge), peer_(std::move(peer)) {}
    BusObjectRef exportObject(const DispatchPtr& object) override {
        BusObjectRef ref = bridge_.exportObject(object, peer_);
        if (ref.service == bridge_.uniqueName())
            exported_.push_back(ref.path.path());
        return ref;
    }
    // Our own objects this mapper handed to the peer.
    const std::vector<QString>& exported() const { return exported_; }
    DispatchPtr importObject(const BusObjectRef& ref) override {
        return bridge_.importObject(ref, peer_);
    }

  private:
    BusBridge& bridge_;
    QString peer_;
    std::vector<QString> exported_;
};

constexpr int NoTimeout = INT_MAX;  // libdbus: wait as long as it takes

}  // namespace

BusBridge::BusBridge(const QDBusConnection& connection, QObject* parent, bool direct)
    : QObject(parent),
      connection_(connection),
      node_(std::make_unique<BridgeNode>(*this)),
      watcher_(QString(), connection, QDBusServiceWatcher::WatchForUnregistration) {
    registerBusTypes();
    connection_.registerVirtualObject(RootPath, node_.get(), QDBusConnection::SubPath);
    connect(&watcher_, &QDBusServiceWatcher::serviceUnregistered, this, &BusBridge::peerLeft);
    if (direct && !DirectRoute::isDisabled()) {
        direct_ = std::make_unique<DirectRoute>(*this);
        // A direct connection closed by the other end: the peer is gone, as when it leaves the bus.
        connect(direct_.get(), &DirectRoute::closed, this, &BusBridge::peerLeft);
    }
}

BusBridge::~BusBridge() {
    direct_.reset();
    connection_.unregisterObject(RootPath, QDBusConnection::UnregisterTree);
}

void BusBridge::publishClass(const std::string& progId) {
    classes_[classPath(progId)] = std::make_shared<ClassFactory>(progId);
}

void BusBridge::registerRemoteClass(const std::string& progId, const QString& busName) {
    QPointer<BusBridge> bridge(this);
    ClassRegistry::instance().registerClass(progId, [bridge, progId, busName]() -> DispatchPtr {
        if (!bridge)
            return nullptr;
        auto factory = std::make_shared<RemoteObject>(bridge.data(), busName, classPath(progId), 0);
        try {
            return factory->call("CreateInstance").toObject();
        } catch (const AutomationError& e) {
            // The class's own refusal passes through; a server that cannot be reached is 429.
            if (e.number() != PeerGone && e.source().rfind("org.freedesktop.DBus", 0) != 0)
                throw;
            throw AutomationError(err::CannotCreateObject, progId,
                                  "Cannot create object: " + e.description());
        }
    });
}

BusObjectRef BusBridge::exportObject(const DispatchPtr& object, const QString& name) {
    const QString peer = resolvePeer(name);
    if (auto* remote = dynamic_cast<RemoteObject*>(object.get());
        remote && remote->bridge() == this) {
        // A peer's own object goes back as it came; another peer's object is handed on, and
        // its owner must let the new holder call it.
        if (remote->service() != peer) {
            remote->handTo(peer);
            sendTo(remote->service(), remote->path(), "Grant", peer);
        }
        return {remote->service(), QDBusObjectPath(remote->path())};
    }
    auto found = paths_.find(object.get());
    QString path;
    if (found == paths_.end()) {
        path = QString("%1/%2").arg(ObjectsPath).arg(nextObject_++);
        objects_[path].object = object;
        paths_[object.get()] = path;
    } else {
        path = found->second;
    }
    ++objects_[path].holders[peer];
    watchPeer(peer);
    return {uniqueName(), QDBusObjectPath(path)};
}

DispatchPtr BusBridge::importObject(const BusObjectRef& ref, const QString& peer) {
    const QString path = ref.path.path();
    if (ref.service == uniqueName()) {
        // One of ours coming back: only a peer that holds it may name it.
        auto found = objects_.find(path);
        if (found == objects_.end() || !found->second.holders.count(peer))
            throw MarshalError("the object " + path.toStdString() + " was not handed to " +
                               peer.toStdString());
        return found->second.object;
    }
    // Another peer's object: honoured only from its owner, or from a peer this bridge handed it
    // to. Anything else would let a peer call, with this process's rights, an object it was
    // never given (the host's context through an agent it created itself).
    const auto key = std::make_pair(ref.service, path);
    std::shared_ptr<RemoteObject> known = proxies_[key].lock();
    if (!isOwner(peer, ref.service) && !(known && known->wasHandedTo(peer)))
        throw MarshalError("the object " + path.toStdString() + " of " + ref.service.toStdString() +
                           " was not handed to " + peer.toStdString());
    if (known) {
        known->addReference();
        return known;
    }
    auto proxy = std::make_shared<RemoteObject>(this, ref.service, path, 1);
    proxies_[key] = proxy;
    watchPeer(ref.service);
    return proxy;
}

bool BusBridge::isOwner(const QString& peer, const QString& service) {
    if (service == peer)
        return true;
    if (isUniqueBusName(service) || !isUniqueBusName(peer))
        return false;
    const QDBusReply<QString> owner = connection_.interface()->serviceOwner(service);
    return owner.isValid() && owner.value() == peer;
}

Variant BusBridge::call(const QString& service, const QString& path, std::string_view member,
                        InvokeKind kind, std::span<Variant> args) {
    if (gone_.contains(service))
        throw peerGoneError(service);
    if (isUniqueBusName(service))
        watchPeer(service);
    DirectConnection* direct = directTo(service, true);
    if (gone_.contains(service))
        throw peerGoneError(service);
    PeerMapper mapper(*this, service);
    QVariantList invoke;
    try {
        invoke = {QString::fromUtf8(member.data(), qsizetype(member.size())),
                  QVariant::fromValue(uchar(kind)), toBusList(args, mapper)};
    } catch (const MarshalError& e) {
        unhand(mapper.exported(), service);
        throw AutomationError(err::InvalidCall, service.toStdString(), e.what());
    }
    if (onInvoke)
        onInvoke(path, false);
    // The peer may release what it received before its reply comes back naming the same objects
    // (by-reference arguments): they stay handed to it until the reply is read.
    for (const QString& exported : mapper.exported()) ++objects_[exported].holders[service];
    struct Unpin {
        BusBridge& bridge;
        const PeerMapper& mapper;
        const QString& service;
        ~Unpin() {
            for (const QString& exported : mapper.exported())
                bridge.dropHolder(exported, service, 1);
        }
    } unpin{*this, mapper, service};
    return direct ? callDirect(*direct, service, path, invoke, args)
                  : callOverBus(service, path, invoke, args);
}

Variant BusBridge::callOverBus(const QString& service, const QString& path,
                               const QVariantList& invoke, std::span<Variant> args) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, Interface, "Invoke");
    message.setArguments(invoke);
    QDBusPendingCall pending = connection_.asyncCall(message, NoTimeout);
    if (!awaitReply(pending, service))
        throw peerGoneError(service);
    const QDBusMessage reply = pending.reply();
    if (reply.type() == QDBusMessage::ErrorMessage)
        throw errorFromReply(reply);
    // The references in the reply are the answering peer's: its unique name, also when the
    // call went to a well-known name.
    const QString sender = reply.service().isEmpty() ? service : reply.service();
    return readInvokeReply(service, sender, reply.arguments(), args);
}

Variant BusBridge::callDirect(DirectConnection& via, const QString& service, const QString& path,
                              const QVariantList& invoke, std::span<Variant> args) {
    // A call that cannot be written (a message too large, say) and a reply that cannot be read
    // are the caller's error; the connection stays.
    try {
        std::shared_ptr<DirectPendingCall> pending =
            via.call(DirectMessage::methodCall(path, Interface, "Invoke", invoke));
        if (!awaitReply(*pending, service))
            throw peerGoneError(service);
        // A direct connection that closed under the call: the peer is gone.
        if (pending->disconnected) {
            peerLeft(service);
            throw peerGoneError(service);
        }
        const DirectMessage& reply = pending->reply;
        if (reply.isError())
            throw errorFromReply(reply.errorName(), reply.errorMessage(), reply.arguments());
        return readInvokeReply(service, service, reply.arguments(), args);
    } catch (const MarshalError& e) {
        throw AutomationError(err::InvalidCall, service.toStdString(), e.what());
    }
}

Variant BusBridge::readInvokeReply(const QString& service, const QString& sender,
                                   const QVariantList& reply, std::span<Variant> args) {
    PeerMapper replyMapper(*this, sender);
    try {
        InvokeReply back = readReply(reply, replyMapper);
        if (back.args.size() != args.size())
            throw MarshalError("the reply does not give back every argument");
        for (size_t i = 0; i < args.size(); ++i) args[i] = std::move(back.args[i]);
        return back.result;
    } catch (const MarshalError& e) {
        // A peer that left while its reply was on the way has given back what the reply names.
        if (gone_.contains(service) || gone_.contains(sender))
            throw peerGoneError(service);
        throw AutomationError(err::InvalidCall, service.toStdString(), e.what());
    }
}

bool BusBridge::awaitReply(QDBusPendingCall& pending, const QString& peer) {
    if (!pending.isFinished()) {
        QDBusPendingCallWatcher watcher(pending);
        QEventLoop loop;
        connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        runWait(loop, peer);
    }
    return pending.isFinished();
}

bool BusBridge::awaitReply(DirectPendingCall& pending, const QString& peer, int timeoutMs) {
    if (!pending.finished) {
        QEventLoop loop;
        pending.onFinished = [&loop] { loop.quit(); };
        std::optional<QTimer> timer;
        if (timeoutMs >= 0) {
            timer.emplace();
            connect(&*timer, &QTimer::timeout, &loop, &QEventLoop::quit);
            timer->start(timeoutMs);
        }
        runWait(loop, peer);
        pending.onFinished = nullptr;
    }
    return pending.finished;
}

void BusBridge::runWait(QEventLoop& loop, const QString& peer) {
    connect(this, &BusBridge::peerVanished, &loop, [&](const QString& vanished) {
        if (vanished == peer)
            loop.quit();
    });
    waitLoopLevels_.push_back(QThread::currentThread()->loopLevel() + 1);
    loop.exec();
    waitLoopLevels_.pop_back();
}

DirectConnection* BusBridge::directTo(const QString& service, bool mayOpen) {
    if (!direct_ || !isUniqueBusName(service))
        return nullptr;
    if (mayOpen && !gone_.contains(service))
        direct_->open(service);
    return direct_->connectionTo(service);
}

void BusBridge::sendTo(const QString& service, const QString& path, const char* member,
                       const QVariant& argument) {
    if (DirectConnection* direct = directTo(service, false)) {
        DirectMessage message = DirectMessage::methodCall(path, Interface, member, {argument});
        message.setNoReply();
        direct->send(message);
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, Interface, member);
    message << argument;
    message.setAutoStartService(false);
    connection_.send(message);
}

bool BusBridge::isDirectTo(const QString& peer) const {
    return direct_ && direct_->connectionTo(peer);
}

bool BusBridge::isAwaitingReply() const {
    return !waitLoopLevels_.empty() &&
           waitLoopLevels_.back() == uint(QThread::currentThread()->loopLevel());
}

void BusBridge::release(const QString& service, const QString& path, uint count) {
    proxies_.erase(std::make_pair(service, path));
    // Sent from the event loop: a reply being built on this stack may still name the object,
    // and the peer must see that reply before the release (the peer's host context, dropped by
    // a Terminate that ran inside the call that now answers with it).
    QMetaObject::invokeMethod(
        this,
        [this, service, path, count] {
            if (!gone_.contains(service))
                sendTo(service, path, "Release", count);
        },
        Qt::QueuedConnection);
}

namespace {
QString errorName(QDBusError::ErrorType type) {
    return QDBusError::errorString(type);
}
}  // namespace

bool BusBridge::handleMessage(IncomingCall& call, const QString& caller) {
    // Introspection is QtDBus's (it lists our interface through BridgeNode::introspect).
    const QString interface = call.interface();
    if (interface == QLatin1String(IntrospectableInterface) ||
        (interface.isEmpty() && call.member() == QLatin1String("Introspect")))
        return false;
    const Incoming in{call, caller};
    if (interface == QLatin1String(DirectInterface)) {
        // Asked over the bus only; a bridge without the direct route answers as an older one.
        if (direct_ && !call.isDirect() && call.member() == QLatin1String("Open") &&
            call.signature().isEmpty()) {
            const DirectRoute::Offer offer = direct_->answerOpen(caller);
            if (offer.errorName.isEmpty())
                call.reply(offer.arguments);
            else
                call.replyError(offer.errorName, offer.error);
        } else {
            call.replyError(errorName(QDBusError::UnknownMethod),
                            "No method " + call.member().left(300) + " in " + DirectInterface);
        }
        return true;
    }
    const QString path = call.path();
    DispatchPtr target;
    bool isClass = false;
    if (auto c = classes_.find(path); c != classes_.end()) {
        target = c->second;
        isClass = true;
    } else if (auto o = objects_.find(path); o != objects_.end()) {
        target = o->second.object;
    }
    if (!target) {
        call.replyError(errorName(QDBusError::UnknownObject), "No object at " + path);
        return true;
    }
    if (!mayCall(in, isClass)) {
        call.replyError(errorName(QDBusError::AccessDenied),
                        caller + " may not call the object " + path);
        return true;
    }
    try {
        if (interface == QLatin1String(PropertiesInterface)) {
            handleProperties(in);
            return true;
        }
        const QString member = call.member();
        const QString signature = call.signature();
        const bool ours = interface.isEmpty() || interface == QLatin1String(Interface);
        if (ours && member == QLatin1String("Invoke") && signature == QLatin1String("syav"))
            handleInvoke(in, target, isClass);
        else if (ours && member == QLatin1String("Release") && signature == QLatin1String("u"))
            handleRelease(in);
        else if (ours && member == QLatin1String("Grant") && signature == QLatin1String("s"))
            handleGrant(in);
        else
            call.replyError(
                errorName(QDBusError::UnknownMethod),
                QString("No method %1(%2) in %3")
                    .arg(member, signature, interface.isEmpty() ? QString(Interface) : interface));
    } catch (const MarshalError& e) {
        call.replyError(errorName(QDBusError::InvalidArgs), QString::fromUtf8(e.what()));
    }
    return true;
}

void BusBridge::handleInvoke(const Incoming& in, const DispatchPtr& object, bool isClass) {
    IncomingCall& call = in.call;
    // Each call that waits on a peer serves the next one inside its wait, on the same stack.
    if (callsInFlight_ >= limits::MaxNestedCalls) {
        call.replyError(
            errorName(QDBusError::LimitsExceeded),
            QString("more than %1 calls running inside one another").arg(limits::MaxNestedCalls));
        return;
    }
    const QString& caller = in.caller;
    ++callsInFlight_;
    PeerMapper mapper(*this, caller);
    bool replied = false;
    try {
        InvokeCall invoke = readInvoke(call.signature(), call.arguments(), mapper);
        if (onInvoke)
            onInvoke(call.path(), true);
        Variant result = object->invoke(invoke.member, invoke.kind, invoke.args);
        QVariant wireResult = toBus(result, mapper);
        if (isClass && result.hasObject()) {
            if (auto it = paths_.find(result.toObject().get()); it != paths_.end())
                objects_[it->second].creator = caller;
        }
        call.reply(QVariantList{QVariant::fromValue(QDBusVariant(wireResult)),
                                toBusList(invoke.args, mapper)});
        replied = true;
    } catch (const MarshalError& e) {
        call.replyError(errorName(QDBusError::InvalidArgs), QString::fromUtf8(e.what()));
    } catch (const AutomationError& e) {
        call.replyError(e);
    } catch (const std::exception& e) {
        call.replyError(AutomationError(err::InvalidCall, "Quorbel", e.what()));
    }
    if (!replied)
        unhand(mapper.exported(), caller);
    --callsInFlight_;
    emit activityChanged();
}

void BusBridge::handleRelease(const Incoming& in) {
    dropHolder(in.call.path(), in.caller, in.call.arguments()[0].toUInt());
    in.call.reply();
    emit activityChanged();
}

// Only a live unique name other than ours may be granted an object: a holder that is no peer
// (the bus, our own name, a peer already gone) would never give it back, and the server would
// never end.
void BusBridge::handleGrant(const Incoming& in) {
    auto found = objects_.find(in.call.path());
    const QString peer = in.call.arguments()[0].toString();
    const bool granted =
        found != objects_.end() && isUniqueBusName(peer) && peer != uniqueName() && watchPeer(peer);
    if (granted) {
        ++found->second.holders[peer];
        in.call.reply();
    } else {
        in.call.replyError(errorName(QDBusError::InvalidArgs),
                           "\"" + peer.left(300) + "\" is no peer on the bus");
    }
}

// The interface QtDBus names in every object's introspection: the bridge's objects have no
// D-Bus properties (automation properties go through Invoke).
void BusBridge::handleProperties(const Incoming& in) {
    IncomingCall& call = in.call;
    const QString member = call.member();
    const QString signature = call.signature();
    if (member == QLatin1String("GetAll") && signature == QLatin1String("s"))
        call.reply({QVariant::fromValue(QVariantMap())});
    else if ((member == QLatin1String("Get") && signature == QLatin1String("ss")) ||
             (member == QLatin1String("Set") && signature == QLatin1String("ssv")))
        call.replyError(errorName(QDBusError::UnknownProperty),
                        "No property " + call.arguments()[1].toString().left(300));
    else
        call.replyError(
            errorName(QDBusError::UnknownMethod),
            QString("No method %1(%2) in %3").arg(member, signature, PropertiesInterface));
}

bool BusBridge::mayCall(const Incoming& in, bool isClass) {
    if (isClass)
        return isSameUser(in.caller);
    auto found = objects_.find(in.call.path());
    return found != objects_.end() && found->second.holders.count(in.caller) != 0;
}

bool BusBridge::isSameUser(const QString& peer) {
    if (sameUser_.contains(peer))
        return true;
    const QDBusReply<uint> uid = connection_.interface()->serviceUid(peer);
    if (!uid.isValid() || uid.value() != uint(getuid()))
        return false;
    sameUser_.insert(peer);
    return true;
}

QString BusBridge::resolvePeer(const QString& name) {
    if (isUniqueBusName(name) || name.isEmpty())
        return name;
    const QDBusReply<QString> owner = connection_.interface()->serviceOwner(name);
    return owner.isValid() ? owner.value() : QString();
}

bool BusBridge::watchPeer(const QString& peer) {
    if (!isUniqueBusName(peer) || peer == uniqueName())
        return false;
    if (gone_.contains(peer))
        return false;
    if (watched_.contains(peer))
        return true;
    // Watch first, then look: a peer that leaves in between is still seen leaving.
    watched_.insert(peer);
    watcher_.addWatchedService(peer);
    const QDBusReply<bool> there = connection_.interface()->isServiceRegistered(peer);
    if (there.isValid() && !there.value()) {
        QMetaObject::invokeMethod(
            this, [this, peer] { peerLeft(peer); }, Qt::QueuedConnection);
        return false;
    }
    return true;
}

void BusBridge::peerLeft(const QString& peer) {
    if (gone_.contains(peer))
        return;
    gone_.insert(peer);
    watcher_.removeWatchedService(peer);
    if (direct_)
        direct_->forget(peer);
    // Objects are dropped only after the table is consistent again: their destructors may
    // call out and re-enter the bridge.
    std::vector<DispatchPtr> created;
    std::vector<DispatchPtr> dropped;
    for (auto it = objects_.begin(); it != objects_.end();) {
        Exported& e = it->second;
        e.holders.erase(peer);
        if (!e.holders.empty()) {
            ++it;
            continue;
        }
        if (e.creator == peer)
            created.push_back(e.object);
        paths_.erase(e.object.get());
        dropped.push_back(std::move(e.object));
        it = objects_.erase(it);
    }
    emit peerVanished(peer);
    if (onPeerVanished)
        onPeerVanished(peer, created);
    created.clear();
    dropped.clear();
    emit activityChanged();
}

void BusBridge::unhand(const std::vector<QString>& paths, const QString& peer) {
    for (const QString& path : paths) dropHolder(path, peer, 1);
}

void BusBridge::dropHolder(const QString& path, const QString& peer, int64_t count) {
    auto found = objects_.find(path);
    if (found == objects_.end())
        return;
    Exported& e = found->second;
    auto holder = e.holders.find(peer);
    if (holder == e.holders.end())
        return;
    holder->second -= count;
    if (holder->second > 0)
        return;
    e.holders.erase(holder);
    if (!e.holders.empty())
        return;
    // Dropped outside the table: the object's destructor may call out and re-enter the bridge.
    DispatchPtr object = std::move(e.object);
    paths_.erase(object.get());
    objects_.erase(found);
    object.reset();
}

}  // namespace quorbel::bus
