#include "help/ChmFile.h"

#include <chm_lib.h>

#include <QFile>
#include <QtEndian>

namespace quorbel {

namespace {

// Entry codes of the file's system data ("/#SYSTEM").
constexpr uint16_t SystemContentsFile = 0;
constexpr uint16_t SystemDefaultTopic = 2;
constexpr uint16_t SystemTitle = 3;

// A zero-terminated text at an offset of a byte block; empty when the offset is outside it.
QString textAt(const QByteArray& block, qsizetype offset) {
    if (offset < 0 || offset >= block.size())
        return {};
    const qsizetype end = block.indexOf('\0', offset);
    return QString::fromUtf8(block.mid(offset, (end < 0 ? block.size() : end) - offset));
}

QString asObjectPath(QString name) {
    name.replace('\\', '/');
    return name.startsWith('/') ? name : '/' + name;
}

}  // namespace

ChmFile::ChmFile(const QString& path) : path_(path) {
    handle_ = chm_open(QFile::encodeName(path).constData());
    if (handle_)
        readSystemData();
}

ChmFile::~ChmFile() {
    if (handle_)
        chm_close(handle_);
}

std::optional<QByteArray> ChmFile::object(const QString& objectPath) const {
    if (!handle_)
        return std::nullopt;
    chmUnitInfo unit{};
    const QByteArray name = objectPath.toUtf8();
    // A damaged file may claim any length; no page or picture of a help file comes near this.
    constexpr LONGUINT64 MaxObjectBytes = 64 * 1024 * 1024;
    if (chm_resolve_object(handle_, name.constData(), &unit) != CHM_RESOLVE_SUCCESS ||
        unit.length > MaxObjectBytes)
        return std::nullopt;
    QByteArray bytes(static_cast<qsizetype>(unit.length), Qt::Uninitialized);
    if (unit.length == 0)
        return bytes;
    const LONGINT64 read = chm_retrieve_object(
        handle_, &unit, reinterpret_cast<unsigned char*>(bytes.data()), 0, unit.length);
    if (read != static_cast<LONGINT64>(unit.length))
        return std::nullopt;
    return bytes;
}

bool ChmFile::contains(const QString& objectPath) const {
    if (!handle_)
        return false;
    chmUnitInfo unit{};
    return chm_resolve_object(handle_, objectPath.toUtf8().constData(), &unit) ==
           CHM_RESOLVE_SUCCESS;
}

void ChmFile::readSystemData() {
    const std::optional<QByteArray> system = object("/#SYSTEM");
    if (!system)
        return;
    // A version number, then entries of {code, length, data}, all little-endian.
    qsizetype at = 4;
    while (at + 4 <= system->size()) {
        const auto* p = reinterpret_cast<const uchar*>(system->constData() + at);
        const uint16_t code = qFromLittleEndian<uint16_t>(p);
        const uint16_t length = qFromLittleEndian<uint16_t>(p + 2);
        at += 4;
        if (at + length > system->size())
            break;
        const QByteArray data = system->mid(at, length);
        if (code == SystemContentsFile)
            contentsFile_ = existingObject(textAt(data, 0));
        else if (code == SystemDefaultTopic)
            defaultTopic_ = existingObject(textAt(data, 0));
        else if (code == SystemTitle)
            title_ = textAt(data, 0);
        at += length;
    }
}

QString ChmFile::topicOfContext(int32_t contextId) const {
    // The context map: a byte count, then pairs {context ID, offset of the topic's name in the
    // strings block}.
    const std::optional<QByteArray> map = object("/#IVB");
    const std::optional<QByteArray> strings = object("/#STRINGS");
    if (!map || !strings || map->size() < 4)
        return {};
    const auto* p = reinterpret_cast<const uchar*>(map->constData());
    const qsizetype end = std::min<qsizetype>(map->size(), 4 + qFromLittleEndian<uint32_t>(p));
    for (qsizetype at = 4; at + 8 <= end; at += 8) {
        if (qFromLittleEndian<int32_t>(p + at) != contextId)
            continue;
        return existingObject(textAt(*strings, qFromLittleEndian<uint32_t>(p + at + 4)));
    }
    return {};
}

QString ChmFile::existingObject(const QString& name) const {
    // Compilers differ in how they write a page's name: relative ("index.htm"), or (chmcmd)
    // as the source file's full path on the machine that compiled it. Take the longest tail
    // of the name that is a page of this file.
    if (name.isEmpty())
        return {};
    QString candidate = asObjectPath(name);
    while (!candidate.isEmpty()) {
        if (contains(candidate))
            return candidate;
        const qsizetype next = candidate.indexOf('/', 1);
        if (next < 0)
            break;
        candidate = candidate.mid(next);
    }
    return {};
}

}  // namespace quorbel
