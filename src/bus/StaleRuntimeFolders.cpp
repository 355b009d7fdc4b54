/*
 * Scans the runtime folder for quorbel-XXXXXX folders and removes those that pass every test. A
 * folder qualifies only if it is a real folder owned by this user, is at least MinimumAgeSeconds
 * old, holds nothing or only a socket named direct, and has no listener on that socket.
 * isDeadSocket makes the last test by trying to connect.
 */
#include "bus/StaleRuntimeFolders.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>

namespace quorbel::bus {

namespace {

constexpr qint64 MinimumAgeSeconds = 60;  // a server setting up its folder is never touched

// Whether nothing listens on the socket at path (or there is none).
bool isDeadSocket(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    // A path too long for an address cannot be probed, so it counts as alive and its folder stays.
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Failing to create a probe socket also counts as alive: when in doubt, nothing is removed.
    if (fd < 0)
        return false;
    const int connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // errno is saved before close, which may overwrite it.
    const int error = errno;
    ::close(fd);
    // Only a refusal (no listener) or a missing socket counts as dead; any other error, such as
    // permission denied, keeps the folder.
    return connected != 0 && (error == ECONNREFUSED || error == ENOENT);
}

}  // namespace

void removeStaleRuntimeFolders(const QString& runtime) {
    const QDateTime now = QDateTime::currentDateTime();
    const QFileInfoList folders =
        QDir(runtime).entryInfoList({"quorbel-??????"}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& folder : folders) {
        // Symbolic links are skipped, so removal never follows one out of the runtime folder.
        if (folder.isSymLink() || folder.ownerId() != getuid() ||
            folder.lastModified().secsTo(now) < MinimumAgeSeconds)
            continue;
        const QStringList entries =
            QDir(folder.filePath())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        const QString socket = folder.filePath() + "/direct";
        // Example: a folder holding only direct, or nothing at all, goes on to the probe, while
        // one holding direct and any other entry is kept. An empty folder probes a missing socket,
        // gets ENOENT and is removed.
        if (entries.size() > 1 || (entries.size() == 1 && entries[0] != QLatin1String("direct")) ||
            !isDeadSocket(socket))
            continue;
        // The socket file goes first because rmdir removes only an empty folder; when no socket
        // exists, the remove simply fails.
        QFile::remove(socket);
        QDir().rmdir(folder.filePath());
    }
}

}  // namespace quorbel::bus
