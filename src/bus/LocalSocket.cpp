/*
 * Helpers for Unix-domain sockets: one builds a socket address from a file path, and the others
 * ask the kernel which user runs the process at the other end of a connection.
 */
#include "bus/LocalSocket.h"

#include <sys/socket.h>
#include <unistd.h>
#include <QFile>
#include <cstring>

namespace quorbel::bus {

bool localSocketAddress(const QString& path, sockaddr_un& address, QString& why) {
    const QByteArray name = QFile::encodeName(path);
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    // Room must remain for a terminating nul, which the zeroed address supplies, so a path that
    // exactly fills sun_path is refused.
    if (size_t(name.size()) >= sizeof address.sun_path) {
        why = "the socket's path is too long";
        return false;
    }
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return true;
}

std::optional<uid_t> socketPeerUid(int socket) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return std::nullopt;
    return credentials.uid;
}

bool isPeerOfThisUser(int socket) {
    const std::optional<uid_t> uid = socketPeerUid(socket);
    // A failed credential query counts as not this user.
    return uid && *uid == getuid();
}

}  // namespace quorbel::bus
