/*
 * Sets up and serves the bridge's direct connections to its peers. The asking side (open) gets an
 * address and token over the bus with Open, connects, checks the socket's owner and presents the
 * token through greet. The offering side (answerOpen, listen, accept) creates a private folder and
 * server, hands out one token per caller and names incoming links in hello. Each connection is
 * wrapped in a DirectLink owned by links_, and byPeer_ indexes only the identified ones. close
 * removes a link from both and deletes it later; calls on identified links go to the bridge's
 * handleMessage.
 */
#include "bus/DirectRoute.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QDBusError>
#include <QDBusPendingCall>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <optional>

#include "bus/BusBridge.h"
#include "bus/BusProtocol.h"
#include "bus/DirectConnection.h"
#include "bus/DirectServer.h"
#include "bus/IncomingCall.h"
#include "bus/RandomId.h"
#include "bus/StaleRuntimeFolders.h"
#include "bus/VariantMarshal.h"
#include "services/Log.h"

namespace quorbel::bus {

namespace {

// Milliseconds to wait for the peer's answer to Open over the bus.
constexpr int OpenTimeoutMs = 5000;
// Milliseconds allowed for Hello, both for our own greeting's reply and for an accepted connection
// to introduce itself.
constexpr int HelloTimeoutMs = 5000;
// Error name of an Open answer when this side cannot listen.
constexpr const char* UnavailableError = "org.quorbel.Direct.Unavailable";

QString accessDenied() {
    return QDBusError::errorString(QDBusError::AccessDenied);
}

// The runtime folder, when it is the user's alone; otherwise why not.
QString runtimeFolder(QString& why) {
    const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct stat info {};
    if (folder.isEmpty())
        why = "XDG_RUNTIME_DIR is not set";
    else if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        why = "XDG_RUNTIME_DIR (" + folder + ") is no folder";
    else if (info.st_uid != getuid() || (info.st_mode & 077) != 0)
        why = "XDG_RUNTIME_DIR (" + folder + ") is not the user's alone";
    else
        return folder;
    // An empty result means failure; why then says which check failed.
    return {};
}

}  // namespace

DirectLink::DirectLink(DirectRoute& route, std::unique_ptr<DirectConnection> c)
    : connection(std::move(c)), route_(route) {
    // The callback captures this; detach clears it so the connection cannot reach a link that is
    // being deleted.
    connection->onCall = [this](const DirectMessage& message) { route_.handle(*this, message); };
    // detach undoes this connection through connection->disconnect(this).
    connect(connection.get(), &DirectConnection::disconnected, this, [this] { route_.lost(this); });
}

DirectLink::~DirectLink() {
    detach();
}

void DirectLink::detach() {
    // Guarded because both close and the destructor call it.
    if (detached_)
        return;
    detached_ = true;
    connection->onCall = nullptr;
    connection->disconnect(this);
}

DirectRoute::DirectRoute(BusBridge& bridge) : bridge_(bridge) {}

DirectRoute::~DirectRoute() {
    // byPeer_ holds raw pointers into links_, so it is cleared before the links are destroyed.
    byPeer_.clear();
    links_.clear();
    server_.reset();  // removes its socket; the folder goes with folder_
}

bool DirectRoute::isDisabled() {
    // Only the exact value 0 switches the route off; an unset or other value leaves it on.
    return qEnvironmentVariable("QUORBEL_BUS_DIRECT") == QLatin1String("0");
}

DirectConnection* DirectRoute::connectionTo(const QString& peer) const {
    auto found = byPeer_.find(peer);
    return found == byPeer_.end() ? nullptr : found->second->connection.get();
}

void DirectRoute::open(const QString& peer) {
    // tried_ is never cleared here, so a peer whose attempt failed or whose link closed is not
    // asked again.
    if (tried_.contains(peer) || byPeer_.count(peer))
        return;
    tried_.insert(peer);
    QDBusMessage ask = QDBusMessage::createMethodCall(peer, RootPath, DirectInterface, "Open");
    // The Open request must not start the peer's service just to get a connection.
    ask.setAutoStartService(false);
    QDBusPendingCall asked = bridge_.connection().asyncCall(ask, OpenTimeoutMs);
    if (!bridge_.awaitReply(asked, peer))
        return;
    const QDBusMessage offer = asked.reply();
    if (offer.type() == QDBusMessage::ErrorMessage) {
        qCInfo(lcQuorbel) << "no direct connection to" << peer
                          << "(the bus carries the calls):" << offer.errorName()
                          << offer.errorMessage();
        return;
    }
    // A valid offer is two strings, the socket address and the token; anything else leaves the bus
    // as the route.
    const QString address = offer.arguments().value(0).toString();
    if (offer.signature() != QLatin1String("ss") || !DirectConnection::isLocalAddress(address)) {
        qCWarning(lcQuorbel) << "no direct connection to" << peer
                             << ": it offers no local socket:" << address.left(300);
        return;
    }
    QString why;
    std::unique_ptr<DirectConnection> connection = DirectConnection::open(address, why);
    // The socket may open yet belong to another user; setting why makes the block below drop the
    // connection, which is released as the function returns.
    if (connection && !connection->isPeerOfThisUser())
        why = "another user's socket";
    if (!why.isEmpty()) {
        qCWarning(lcQuorbel) << "no direct connection to" << peer << "at" << address << ":" << why;
        return;
    }
    // The link may close while the greeting waits.
    QPointer<DirectLink> link = adopt(std::move(connection));
    // The greeting waits and serves calls meanwhile, so the link is held by a QPointer; close
    // ignores a null link.
    if (!greet(*link, peer, offer.arguments().value(1).toString())) {
        close(link.data());
        return;
    }
    // The peer is named only after the greeting succeeded; until then handle refuses every call
    // but Hello on this link.
    link->peer = peer;
    byPeer_.emplace(peer, link.data());
}

bool DirectRoute::greet(DirectLink& link, const QString& peer, const QString& token) {
    // Detects deletion of the link while awaitReply runs its own event loop.
    QPointer<DirectLink> watched(&link);
    std::shared_ptr<DirectPendingCall> greeted = link.connection->call(
        DirectMessage::methodCall(RootPath, DirectInterface, "Hello", {token}));
    const bool answered = bridge_.awaitReply(*greeted, peer, HelloTimeoutMs);
    // greeted is a shared pointer, so it can still be read after the link is gone; disconnected
    // means the connection closed before any reply.
    if (!watched || watched->isDetached() || !answered || greeted->disconnected)
        return false;
    if (greeted->reply.isError()) {
        qCWarning(lcQuorbel) << "no direct connection to" << peer
                             << ": the greeting failed:" << greeted->reply.errorMessage();
        return false;
    }
    return true;
}

DirectRoute::Offer DirectRoute::answerOpen(const QString& caller) {
    if (!bridge_.isSameUser(caller))
        return {{}, accessDenied(), caller + " is not of this user"};
    QString why;
    if (!listen(why)) {
        qCWarning(lcQuorbel) << "offering no direct connection:" << why;
        return {{}, UnavailableError, why};
    }
    // One token per peer, good for one connection: a newer request replaces it.
    const QString token = QString::fromLatin1(randomHexId());
    // Assignment replaces the caller's earlier token, so only the most recent one can be
    // presented.
    tokens_[caller] = token;
    // The address carries the server's guid for the connecting side to check.
    return {{server_->address(), token}, {}, {}};
}

bool DirectRoute::listen(QString& why) {
    // The server and its folder are created once and reused for every later Open.
    if (server_)
        return true;
    const QString runtime = runtimeFolder(why);
    if (runtime.isEmpty())
        return false;
    removeStaleRuntimeFolders(runtime);
    // A folder of our own (0700): nobody else can reach the socket or replace it.
    auto folder = std::make_unique<QTemporaryDir>(runtime + "/quorbel-XXXXXX");
    if (!folder->isValid()) {
        why = "cannot create a folder in " + runtime + ": " + folder->errorString();
        return false;
    }
    const QString socket = folder->filePath("direct");
    std::unique_ptr<DirectServer> server = DirectServer::listen(socket, why);
    if (!server) {
        why = "cannot listen on " + socket + ": " + why;
        return false;
    }
    ::chmod(QFile::encodeName(socket).constData(), 0600);
    server->onConnection = [this](std::unique_ptr<DirectConnection> connection) {
        accept(std::move(connection));
    };
    // Kept only on success; on any failure the QTemporaryDir is destroyed here and, by default,
    // takes its folder with it.
    folder_ = std::move(folder);
    server_ = std::move(server);
    return true;
}

// The server admits processes of this user only.
void DirectRoute::accept(std::unique_ptr<DirectConnection> connection) {
    DirectLink* link = adopt(std::move(connection));
    // A connection that does not introduce itself in time is closed.
    QPointer<DirectLink> watched(link);
    // The timer belongs to the route, so it does not fire after the route is gone; a link that
    // said Hello in time already has a peer and is kept.
    QTimer::singleShot(HelloTimeoutMs, this, [this, watched] {
        if (watched && watched->peer.isEmpty())
            close(watched.data());
    });
}

DirectLink* DirectRoute::adopt(std::unique_ptr<DirectConnection> connection) {
    // links_ owns the link; the raw pointer stays valid until close hands it to deleteLater.
    links_.push_back(std::make_unique<DirectLink>(*this, std::move(connection)));
    return links_.back().get();
}

void DirectRoute::handle(DirectLink& link, const DirectMessage& message) {
    // Hello is recognised by interface, member and signature alone, on any link, including one
    // that already has a peer (hello then refuses it).
    if (message.interface() == QLatin1String(DirectInterface) &&
        message.member() == QLatin1String("Hello") && message.signature() == QLatin1String("s")) {
        hello(link, message);
        return;
    }
    DirectIncomingCall call(message, link.connection.get());
    // Before a successful Hello only errors go back.
    if (link.peer.isEmpty()) {
        call.replyError(accessDenied(), "no Hello on this connection");
        return;
    }
    const QString peer = link.peer;  // the link may close while the call runs
    // false means the bridge served nothing for this call, so the caller gets UnknownMethod with
    // the names cut to 300 characters.
    if (!bridge_.handleMessage(call, peer))
        call.replyError(
            QDBusError::errorString(QDBusError::UnknownMethod),
            "No method " + message.member().left(300) + " in " + message.interface().left(300));
}

void DirectRoute::hello(DirectLink& link, const DirectMessage& message) {
    DirectIncomingCall call(message, link.connection.get());
    QString token;
    try {
        // arguments() throws MarshalError when the body cannot be read with the bridge's limits.
        token = message.arguments().value(0).toString();
    } catch (const MarshalError& e) {  // a token that is no UTF-8, say: refused as the bus would
        call.replyError(QDBusError::errorString(QDBusError::InvalidArgs),
                        QString::fromUtf8(e.what()));
        return;
    }
    QString peer;
    // tokens_ is keyed by peer, so the token is found by a linear search; an empty token never
    // matches, and a matched token is erased even if the Hello is refused below.
    for (auto it = tokens_.begin(); it != tokens_.end(); ++it)
        if (!token.isEmpty() && it->second == token) {
            peer = it->first;
            tokens_.erase(it);
            break;
        }
    // Refused when the link already has a peer, the token is unknown, or the bridge will not watch
    // that peer.
    if (!link.peer.isEmpty() || peer.isEmpty() || !bridge_.watchPeer(peer)) {
        call.replyError(accessDenied(), "unknown or spent token");
        // The close runs from the event loop after this handler returns; if the link is gone by
        // then, the QPointer is null and close does nothing.
        QMetaObject::invokeMethod(
            this, [this, watched = QPointer<DirectLink>(&link)] { close(watched.data()); },
            Qt::QueuedConnection);
        return;
    }
    link.peer = peer;
    byPeer_.emplace(peer, &link);
    call.reply();
}

void DirectRoute::forget(const QString& peer) {
    tokens_.erase(peer);
    byPeer_.erase(peer);
    // Links are collected first because close erases from links_, which would break the loop over
    // it.
    std::vector<DirectLink*> closing;
    for (const auto& link : links_)
        if (link->peer == peer)
            closing.push_back(link.get());
    for (DirectLink* link : closing) close(link);
}

void DirectRoute::close(DirectLink* link) {
    if (!link)
        return;
    // Removes any index entry that points at this link, whatever name it is under.
    for (auto it = byPeer_.begin(); it != byPeer_.end();)
        it = it->second == link ? byPeer_.erase(it) : std::next(it);
    link->peer.clear();  // anything still arriving on it is refused
    for (auto it = links_.begin(); it != links_.end(); ++it)
        if (it->get() == link) {
            // Deleted from the event loop: the link may be on the stack (its own message). It
            // reaches the route no more from now on.
            link->detach();
            // The link leaves its unique_ptr, is deleted later by the event loop, and the
            // now-empty slot is erased.
            it->release()->deleteLater();
            links_.erase(it);
            return;
        }
}

void DirectRoute::lost(DirectLink* link) {
    // The name is copied before close clears it; closed is emitted only for a link that had been
    // identified.
    const QString peer = link->peer;
    link->peer.clear();
    close(link);
    if (!peer.isEmpty())
        emit closed(peer);
}

}  // namespace quorbel::bus
