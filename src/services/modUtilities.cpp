#include "services/modUtilities.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <cctype>

#include "services/IniFile.h"
#include "services/RegEntry.h"

namespace quorbel {

namespace {

// One read returns at most this many characters.
constexpr size_t IniReadLimit = 4096;

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

bool hasDrive(std::string_view path) {
    return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

// A path written the Linux way ("/" and no backslash) is continued the Linux way.
char separatorFor(std::string_view path) {
    return path.find('/') != path.npos && path.find('\\') == path.npos ? '/' : '\\';
}

std::string trimBlanks(std::string_view text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

// The first `limit` characters of a UTF-8 text.
std::string firstCharacters(std::string text, size_t limit) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        bool continuation = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
        if (!continuation && count++ == limit) {
            text.resize(i);
            break;
        }
    }
    return text;
}

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A file (not a folder) at the path; "*" and "?" in the last element match names in its folder.
bool matchesFile(const QString& path) {
    QFileInfo info(path);
    QString name = info.fileName();
    if (!name.contains(QLatin1Char('*')) && !name.contains(QLatin1Char('?')))
        return info.isFile();
    QDir folder = info.dir();
    return !folder.entryList({name}, QDir::Files | QDir::Hidden | QDir::System).isEmpty();
}

}  // namespace

bool ToBoolean(const Variant& value) {
    try {
        return value.toBool();
    } catch (const std::exception&) {
        return false;
    }
}

QString LocaleDecimalSeparator() {
    // Asked of the locale directly: the characters of a formatted number say nothing reliable,
    // since minus signs may carry direction marks and digits may be of another script.
    return QLocale().decimalPoint();
}

std::string ToPointDecimal(std::string_view text) {
    const std::string separator = LocaleDecimalSeparator().toStdString();
    const size_t at = separator.empty() ? std::string_view::npos : text.find(separator);
    if (at == std::string_view::npos)
        return std::string(text);
    return std::string(text.substr(0, at)) + "." + std::string(text.substr(at + separator.size()));
}

std::string ReadIniString(std::string_view file, std::string_view section, std::string_view key) {
    auto ini = IniFile::load(LocalFilePath(file));
    if (!ini)
        return {};
    return firstCharacters(ini->value(section, key).value_or(std::string()), IniReadLimit);
}

int16_t WriteIniString(std::string_view file, std::string_view section, std::string_view key,
                       std::string_view value) {
    std::string path = LocalFilePath(file);
    auto ini = IniFile::load(path);
    // An unreadable file is never replaced by one holding only the new key.
    if (!ini || !ini->setValue(section, key, value))
        return 0;
    return ini->save(path) ? 1 : 0;
}

std::string GetInstallDirectory() {
    RegEntry reg;
    reg.OpenKey("Halvane\\Settings");
    return trimBlanks(reg.GetString("InstallDirectory"));
}

std::string GetBinDirectory() {
    std::string install = GetInstallDirectory();
    return install + separatorFor(install) + "Bin";
}

bool FileExists(std::string_view path) {
    if (path.empty())
        return false;
    try {
        if (matchesFile(toQString(path)))
            return true;
        if (path.find('\\') == path.npos)
            return false;
        std::string converted(path);
        std::replace(converted.begin(), converted.end(), '\\', '/');
        return matchesFile(QString::fromStdString(converted));
    } catch (const std::exception&) {
        return false;
    }
}

std::string CombinePath(std::string_view directory, std::string_view relative) {
    std::string dir = trimBlanks(directory);
    std::string rel = trimBlanks(relative);
    if (hasDrive(rel) || (!rel.empty() && rel.front() == '/'))
        return rel;
    while (!rel.empty() && rel.front() == '.') {
        if (rel.size() >= 2 && isSeparator(rel[1])) {
            rel.erase(0, 2);
        } else if (rel.size() >= 3 && rel[1] == '.' && isSeparator(rel[2])) {
            dir = ParentDirectory(dir);
            rel.erase(0, 3);
        } else {
            rel.erase(0, 1);
        }
    }
    AddBackslash(dir);
    return dir + rel;
}

void AddBackslash(std::string& path) {
    while (!path.empty() && path.back() == ' ') path.pop_back();
    if (path.empty() || !isSeparator(path.back()))
        path += separatorFor(path);
}

std::string ParentDirectory(std::string_view path) {
    size_t end = path.size();
    while (end > 0 && isSeparator(path[end - 1])) --end;
    std::string_view rest = path.substr(0, end);
    // Climbing stops at the root: the drive's root, or "/" of an absolute path.
    if (hasDrive(path) && end <= 2)
        return std::string(path.substr(0, 2)) + '\\';
    if (end == 0)
        return path.empty() ? std::string() : std::string(1, path.front());
    size_t last = rest.find_last_of("\\/");
    if (last == std::string_view::npos)
        return hasDrive(rest) ? std::string(rest.substr(0, 2)) + '\\' : std::string();
    return std::string(path.substr(0, last + 1));
}

std::string ReplaceText(std::string_view text, std::string_view find,
                        std::string_view replacement) {
    // An empty find text would match everywhere without moving on; there is nothing to replace.
    if (find.empty())
        return std::string(text);
    std::string result;
    size_t start = 0;
    for (size_t at = text.find(find); at != std::string_view::npos; at = text.find(find, start)) {
        result.append(text.substr(start, at - start));
        result.append(replacement);
        start = at + find.size();
    }
    result.append(text.substr(start));
    return result;
}

std::string LocalFilePath(std::string_view path) {
    std::string written(path);
    if (written.find('\\') == std::string::npos || QFileInfo::exists(toQString(written)))
        return written;
    std::replace(written.begin(), written.end(), '\\', '/');
    return written;
}

}  // namespace quorbel
