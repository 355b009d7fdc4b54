/*
 * Listens on a Unix stream socket at a given path and turns each accepted process of the same user
 * into an accepting-side DirectConnection handed to onConnection. listen creates, binds and
 * listens on the non-blocking socket; a read notifier then drives acceptWaiting, which accepts
 * until no connection is waiting. When accepting runs out of descriptors or memory, pauseAccepting
 * disables the notifier for AcceptPauseMs. Every accepted connection carries the server's random
 * guid, which address also publishes, and the destructor closes the socket and removes its path.
 */
#include "bus/DirectServer.h"

#include <sys/socket.h>
#include <unistd.h>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>

#include "bus/DirectConnection.h"
#include "bus/LocalSocket.h"
#include "bus/RandomId.h"
#include "services/Log.h"

namespace quorbel::bus {

DirectServer::DirectServer(int socket, QString path)
    : socket_(socket),
      path_(std::move(path)),
      guid_(randomHexId()),
      notifier_(std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read)) {
    connect(notifier_.get(), &QSocketNotifier::activated, this, &DirectServer::acceptWaiting);
}

DirectServer::~DirectServer() {
    notifier_->setEnabled(false);
    notifier_->disconnect(this);
    notifier_.release()->deleteLater();  // it may be the one whose signal is running
    ::close(socket_);
    // Removes the socket file from the filesystem once the descriptor is closed.
    QFile::remove(path_);
}

std::unique_ptr<DirectServer> DirectServer::listen(const QString& path, QString& why) {
    sockaddr_un where;
    // When the address cannot be built, why is set before any descriptor exists.
    if (!localSocketAddress(path, where, why))
        return nullptr;
    // Non-blocking, so accept4 and the drain loop return at once when nothing is waiting.
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0 || ::bind(socket, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
        ::listen(socket, SOMAXCONN) != 0) {
        // errno belongs to whichever of socket, bind or listen failed first, since the condition
        // stops at the first failure.
        why = QString::fromLocal8Bit(std::strerror(errno));
        if (socket >= 0)
            ::close(socket);
        return nullptr;
    }
    return std::unique_ptr<DirectServer>(new DirectServer(socket, path));
}

QString DirectServer::address() const {
    // For a path /tmp/x/direct this gives unix:path=/tmp/x/direct,guid= followed by the hex id.
    return "unix:path=" + path_ + ",guid=" + QString::fromLatin1(guid_);
}

// Out of descriptors or memory, the waiting connection stays waiting and the socket stays
// readable: accepting again at once would spin the thread. The listener rests a while instead.
void DirectServer::pauseAccepting() {
    // Warns only on the first failure in a row; a successful accept resets starved_.
    if (!starved_)
        qCWarning(lcQuorbel) << "cannot accept direct connections for now:" << std::strerror(errno);
    starved_ = true;
    notifier_->setEnabled(false);
    // The timer belongs to the server, so it does not touch the notifier after the server is
    // destroyed.
    QTimer::singleShot(AcceptPauseMs, this, [this] { notifier_->setEnabled(true); });
}

void DirectServer::acceptWaiting() {
    // onConnection may destroy this server, so the loop stops as soon as it is gone.
    QPointer<DirectServer> alive(this);
    while (alive) {
        const int socket = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (socket < 0) {
            // An interrupted call or a connection that aborted while waiting is skipped, and
            // accepting goes on.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                pauseAccepting();
            return;  // none waiting
        }
        starved_ = false;
        // A connection from another user is closed at once, and the loop moves on to the next one
        // waiting.
        if (!isPeerOfThisUser(socket)) {
            qCWarning(lcQuorbel) << "refused a direct connection from another user";
            ::close(socket);
            continue;
        }
        auto connection = std::make_unique<DirectConnection>(
            socket, DirectAuthentication::Side::Accepting, guid_);
        // Without a handler, the new connection is destroyed at the end of this iteration.
        if (onConnection)
            onConnection(std::move(connection));
    }
}

}  // namespace quorbel::bus
