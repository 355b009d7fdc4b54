#include "services/FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QSaveFile>
#include <QString>
#include <cerrno>

namespace quorbel {

namespace {

// The file a path names: a symbolic link's target, so that the link stays a link.
QString targetPath(const std::string& path) {
    const QString name = QString::fromStdString(path);
    const QString canonical = QFileInfo(name).canonicalFilePath();
    return canonical.isEmpty() ? name : canonical;
}

bool mayAccess(const QString& path, int mode) {
    return faccessat(AT_FDCWD, QFile::encodeName(path).constData(), mode, AT_EACCESS) == 0;
}

// The new file takes the old one's mode and group before it takes its name, so that replacing
// changes nothing but the content. False when the group cannot be kept.
bool keepModeAndGroup(int fd, const struct stat& old) {
    if (fchmod(fd, old.st_mode & 07777) != 0)
        return false;
    return old.st_gid == getegid() || fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
}

enum class ReplaceResult { Done, Failed, GroupNotKept };

ReplaceResult replaceFile(const QString& path, const QByteArray& content, const struct stat* old) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return ReplaceResult::Failed;
    if (old && !keepModeAndGroup(file.handle(), *old)) {
        file.cancelWriting();
        return ReplaceResult::GroupNotKept;
    }
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        return ReplaceResult::Failed;
    }
    return file.commit() ? ReplaceResult::Done : ReplaceResult::Failed;
}

// Room for the whole content before the first byte changes, so that a full disk refuses the
// write instead of leaving half a file. File systems without reservations go on without.
bool reserveSpace(int fd, qsizetype size) {
    // The file keeps its size meanwhile, so a crash before the write leaves it as it was.
    if (size == 0 || fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0)
        return true;
    return errno == EOPNOTSUPP || errno == ENOSYS;
}

// Rewrites the file from its start and cuts it to the new length, flushed to the disk.
bool writeInPlace(const QString& path, const QByteArray& content) {
    const int fd = open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = reserveSpace(fd, content.size());
    qsizetype done = 0;
    while (ok && done < content.size()) {
        const ssize_t n = pwrite(fd, content.constData() + done,
                                 static_cast<size_t>(content.size() - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += n > 0 ? n : 0;
    }
    ok = ok && ftruncate(fd, content.size()) == 0 && fsync(fd) == 0;
    return close(fd) == 0 && ok;
}

}  // namespace

WriteMethod ChooseWriteMethod(const FileFacts& facts) {
    if (!facts.exists)
        return facts.folderWritable ? WriteMethod::Replace : WriteMethod::Refuse;
    if (!facts.writable)
        return WriteMethod::Refuse;
    return facts.ours && facts.folderWritable ? WriteMethod::Replace : WriteMethod::InPlace;
}

FileFacts ExamineFile(const std::string& path) {
    const QString target = targetPath(path);
    FileFacts facts;
    struct stat info {};
    facts.exists = stat(QFile::encodeName(target).constData(), &info) == 0;
    facts.ours = facts.exists && info.st_uid == geteuid();
    facts.writable = facts.exists && mayAccess(target, W_OK);
    facts.folderWritable = mayAccess(QFileInfo(target).absolutePath(), W_OK | X_OK);
    return facts;
}

bool WriteFileContent(const std::string& path, const QByteArray& content) {
    const QString target = targetPath(path);
    struct stat old {};
    const bool exists = stat(QFile::encodeName(target).constData(), &old) == 0;
    switch (ChooseWriteMethod(ExamineFile(path))) {
        case WriteMethod::Replace: {
            const ReplaceResult result = replaceFile(target, content, exists ? &old : nullptr);
            // A group that this user cannot give the new file leaves writing in place.
            if (result == ReplaceResult::GroupNotKept)
                return writeInPlace(target, content);
            return result == ReplaceResult::Done;
        }
        case WriteMethod::InPlace:
            return writeInPlace(target, content);
        case WriteMethod::Refuse:
            return false;
    }
    return false;
}

}  // namespace quorbel
