#pragma once

#include <sys/types.h>
#include <sys/un.h>
#include <QString>
#include <optional>

namespace quorbel::bus {

// The address of a socket file of this machine; false and why when the path cannot be one.
bool localSocketAddress(const QString& path, sockaddr_un& address, QString& why);

// The user id of the process at the other end of a connected socket, as the kernel reports it.
std::optional<uid_t> socketPeerUid(int socket);
// Whether that process is of the user this one runs as.
bool isPeerOfThisUser(int socket);

}  // namespace quorbel::bus
