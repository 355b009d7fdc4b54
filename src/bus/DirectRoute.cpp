#include "bus/DirectRoute.h"

#include <dbus/dbus.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDBusPendingCall>
#include <QDBusServer>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <optional>

#include "bus/BusBridge.h"
#include "bus/BusProtocol.h"
#include "services/Log.h"

namespace quorbel::bus {

namespace {

constexpr int OpenTimeoutMs = 5000;
constexpr int HelloTimeoutMs = 5000;
constexpr const char* LocalPath = "/org/freedesktop/DBus/Local";
constexpr const char* LocalInterface = "org.freedesktop.DBus.Local";
constexpr const char* UnavailableError = "org.quorbel.Direct.Unavailable";

// The user id of the process at the other end of the connection's socket.
std::optional<uid_t> peerUid(const QDBusConnection& connection) {
    auto* raw = static_cast<DBusConnection*>(connection.internalPointer());
    int fd = -1;
    if (!raw || !dbus_connection_get_socket(raw, &fd))
        return std::nullopt;
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return std::nullopt;
    return credentials.uid;
}

bool isOurs(const QDBusConnection& connection) {
    const std::optional<uid_t> uid = peerUid(connection);
    return uid && *uid == getuid();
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
    return {};
}

// Only a socket path of this machine: never an address that would reach the network.
bool isLocalSocketAddress(const QString& address) {
    static const QRegularExpression form(
        QStringLiteral("^unix:path=/[A-Za-z0-9_./-]+(,guid=[0-9a-f]{32})?$"));
    return form.match(address).hasMatch();
}

QString newToken() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

}  // namespace

DirectLink::DirectLink(DirectRoute& route, QDBusConnection c)
    : connection(std::move(c)), route_(route) {
    connection.registerVirtualObject(RootPath, this, QDBusConnection::SubPath);
    connection.connect(QString(), LocalPath, LocalInterface, "Disconnected", this,
                       SLOT(disconnected()));
}

DirectLink::~DirectLink() {
    detach();
    const QString name = connection.name();
    connection = QDBusConnection(QString());
    QDBusConnection::disconnectFromPeer(name);
}

void DirectLink::detach() {
    if (detached_)
        return;
    detached_ = true;
    connection.disconnect(QString(), LocalPath, LocalInterface, "Disconnected", this,
                          SLOT(disconnected()));
    connection.unregisterObject(RootPath, QDBusConnection::UnregisterTree);
}

bool DirectLink::handleMessage(const QDBusMessage& message, const QDBusConnection&) {
    return route_.handle(*this, message);
}

void DirectLink::disconnected() {
    route_.lost(this);
}

DirectRoute::DirectRoute(BusBridge& bridge) : bridge_(bridge) {}

DirectRoute::~DirectRoute() {
    byPeer_.clear();
    links_.clear();
    server_.reset();
    if (folder_) {
        // QtDBus closes the socket from its own thread: the name goes now, whenever that is.
        folder_->setAutoRemove(false);
        QFile::remove(folder_->filePath("direct"));
        QDir().rmdir(folder_->path());
    }
}

bool DirectRoute::isDisabled() {
    return qEnvironmentVariable("QUORBEL_BUS_DIRECT") == QLatin1String("0");
}

const QDBusConnection* DirectRoute::connectionTo(const QString& peer) const {
    auto found = byPeer_.find(peer);
    return found == byPeer_.end() ? nullptr : &found->second->connection;
}

void DirectRoute::open(const QString& peer) {
    if (tried_.contains(peer) || byPeer_.count(peer))
        return;
    tried_.insert(peer);
    QDBusMessage ask = QDBusMessage::createMethodCall(peer, RootPath, DirectInterface, "Open");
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
    const QString address = offer.arguments().value(0).toString();
    if (offer.signature() != QLatin1String("ss") || !isLocalSocketAddress(address)) {
        qCWarning(lcQuorbel) << "no direct connection to" << peer
                             << ": it offers no local socket:" << address.left(300);
        return;
    }
    static int serial = 0;
    const QString name = QString("quorbel-direct-%1").arg(++serial);
    QDBusConnection connection = QDBusConnection::connectToPeer(address, name);
    if (!connection.isConnected() || !isOurs(connection)) {
        qCWarning(lcQuorbel) << "no direct connection to" << peer << "at" << address << ":"
                             << (connection.isConnected() ? QString("another user's socket")
                                                          : connection.lastError().message());
        QDBusConnection::disconnectFromPeer(name);
        return;
    }
    // The link may close while the greeting waits.
    QPointer<DirectLink> link = adopt(connection);
    QDBusMessage hello =
        QDBusMessage::createMethodCall(QString(), RootPath, DirectInterface, "Hello");
    hello << offer.arguments().value(1).toString();
    QDBusPendingCall greeted = connection.asyncCall(hello, HelloTimeoutMs);
    const bool answered = bridge_.awaitReply(greeted, peer);
    if (!link || link->isDetached() || !answered ||
        greeted.reply().type() == QDBusMessage::ErrorMessage) {
        if (answered)
            qCWarning(lcQuorbel) << "no direct connection to" << peer
                                 << ": the greeting failed:" << greeted.reply().errorMessage();
        close(link.data());
        return;
    }
    link->peer = peer;
    byPeer_.emplace(peer, link.data());
}

QDBusMessage DirectRoute::answerOpen(const QDBusMessage& message, const QString& caller) {
    if (!bridge_.isSameUser(caller))
        return message.createErrorReply(QDBusError::AccessDenied, caller + " is not of this user");
    QString why;
    if (!listen(why)) {
        qCWarning(lcQuorbel) << "offering no direct connection:" << why;
        return message.createErrorReply(UnavailableError, why);
    }
    // One token per peer, good for one connection: a newer request replaces it.
    const QString token = newToken();
    tokens_[caller] = token;
    return message.createReply(QVariantList{server_->address(), token});
}

bool DirectRoute::listen(QString& why) {
    if (server_)
        return true;
    const QString runtime = runtimeFolder(why);
    if (runtime.isEmpty())
        return false;
    // A folder of our own (0700): nobody else can reach the socket or replace it.
    auto folder = std::make_unique<QTemporaryDir>(runtime + "/quorbel-XXXXXX");
    if (!folder->isValid()) {
        why = "cannot create a folder in " + runtime + ": " + folder->errorString();
        return false;
    }
    const QString socket = folder->filePath("direct");
    auto server = std::make_unique<QDBusServer>("unix:path=" + socket);
    if (!server->isConnected()) {
        why = "cannot listen on " + socket + ": " + server->lastError().message();
        return false;
    }
    ::chmod(QFile::encodeName(socket).constData(), 0600);
    connect(server.get(), &QDBusServer::newConnection, this, &DirectRoute::accept);
    folder_ = std::move(folder);
    server_ = std::move(server);
    return true;
}

void DirectRoute::accept(const QDBusConnection& connection) {
    if (!isOurs(connection)) {
        qCWarning(lcQuorbel) << "refused a direct connection from another user";
        QDBusConnection::disconnectFromPeer(connection.name());
        return;
    }
    DirectLink* link = adopt(connection);
    // A connection that does not introduce itself in time is closed.
    QPointer<DirectLink> watched(link);
    QTimer::singleShot(HelloTimeoutMs, this, [this, watched] {
        if (watched && watched->peer.isEmpty())
            close(watched.data());
    });
}

DirectLink* DirectRoute::adopt(const QDBusConnection& connection) {
    links_.push_back(std::make_unique<DirectLink>(*this, connection));
    return links_.back().get();
}

bool DirectRoute::handle(DirectLink& link, const QDBusMessage& message) {
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    if (message.interface() == QLatin1String(DirectInterface) &&
        message.member() == QLatin1String("Hello") && message.signature() == QLatin1String("s")) {
        hello(link, message);
        return true;
    }
    if (link.peer.isEmpty()) {
        link.connection.send(
            message.createErrorReply(QDBusError::AccessDenied, "no Hello on this connection"));
        return true;
    }
    return bridge_.handleMessage(message, link.peer, link.connection);
}

void DirectRoute::hello(DirectLink& link, const QDBusMessage& message) {
    const QString token = message.arguments()[0].toString();
    QString peer;
    for (auto it = tokens_.begin(); it != tokens_.end(); ++it)
        if (!token.isEmpty() && it->second == token) {
            peer = it->first;
            tokens_.erase(it);
            break;
        }
    if (!link.peer.isEmpty() || peer.isEmpty() || !bridge_.watchPeer(peer)) {
        link.connection.send(
            message.createErrorReply(QDBusError::AccessDenied, "unknown or spent token"));
        QMetaObject::invokeMethod(
            this, [this, watched = QPointer<DirectLink>(&link)] { close(watched.data()); },
            Qt::QueuedConnection);
        return;
    }
    link.peer = peer;
    byPeer_.emplace(peer, &link);
    link.connection.send(message.createReply());
}

void DirectRoute::forget(const QString& peer) {
    tokens_.erase(peer);
    byPeer_.erase(peer);
    std::vector<DirectLink*> closing;
    for (const auto& link : links_)
        if (link->peer == peer)
            closing.push_back(link.get());
    for (DirectLink* link : closing) close(link);
}

void DirectRoute::close(DirectLink* link) {
    if (!link)
        return;
    for (auto it = byPeer_.begin(); it != byPeer_.end();)
        it = it->second == link ? byPeer_.erase(it) : std::next(it);
    link->peer.clear();  // anything still arriving on it is refused
    for (auto it = links_.begin(); it != links_.end(); ++it)
        if (it->get() == link) {
            // Deleted from the event loop: the link may be on the stack (its own message). It
            // reaches the route no more from now on.
            link->detach();
            it->release()->deleteLater();
            links_.erase(it);
            return;
        }
}

void DirectRoute::lost(DirectLink* link) {
    const QString peer = link->peer;
    link->peer.clear();
    close(link);
    if (!peer.isEmpty())
        emit closed(peer);
}

}  // namespace quorbel::bus
