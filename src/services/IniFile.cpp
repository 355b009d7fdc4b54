#include "services/IniFile.h"

#include <QFile>
#include <QString>

#include "services/FileWrite.h"
#include "services/Trimmed.h"

namespace quorbel {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view ByteOrderMarkLE = "\xFF\xFE";
constexpr std::string_view ByteOrderMarkBE = "\xFE\xFF";

bool startsWith(const QByteArray& bytes, std::string_view prefix) {
    return bytes.startsWith(QByteArrayView(prefix.data(), static_cast<qsizetype>(prefix.size())));
}

// UTF-16 code units of the given byte order, as a text; nothing for an odd number of bytes.
// Converted by hand: Qt's decoders replace what is invalid, and a write must know of it.
std::optional<QString> fromUtf16(QByteArrayView bytes, bool bigEndian) {
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto hi = static_cast<unsigned char>(bytes[2 * i + (bigEndian ? 0 : 1)]);
        const auto lo = static_cast<unsigned char>(bytes[2 * i + (bigEndian ? 1 : 0)]);
        text[i] = QChar(static_cast<char16_t>(hi << 8 | lo));
    }
    return text;
}

QByteArray toUtf16(const QString& text, bool bigEndian) {
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar c : text) {
        const char hi = static_cast<char>(c.unicode() >> 8);
        const char lo = static_cast<char>(c.unicode() & 0xFF);
        bytes.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
    }
    return bytes;
}

// The text of UTF-8 bytes when converting them to UTF-16 and back gives the same bytes.
std::optional<QString> exactUtf8(const QByteArray& bytes) {
    QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes)
        return std::nullopt;
    return text;
}

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool sameName(std::string_view a, std::string_view b) {
    return toQString(a).compare(toQString(b), Qt::CaseInsensitive) == 0;
}

// The name of a "[section]" line, or nothing for any other line.
std::optional<std::string_view> sectionName(std::string_view line) {
    std::string_view text = Trimmed(line);
    if (text.empty() || text.front() != '[')
        return std::nullopt;
    text.remove_prefix(1);
    return Trimmed(text.substr(0, text.find(']')));
}

// The key of a "key=value" line (a line without "=" is a key without a value); nothing for
// blank lines and comments.
std::optional<std::string_view> keyName(std::string_view line) {
    std::string_view text = Trimmed(line);
    if (text.empty() || text.front() == ';')
        return std::nullopt;
    return Trimmed(text.substr(0, text.find('=')));
}

std::string valueOf(std::string_view line) {
    size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return {};
    std::string_view text = Trimmed(line.substr(equals + 1));
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
        text.back() == text.front())
        text = text.substr(1, text.size() - 2);
    return std::string(text);
}

bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != text.npos;
}

}  // namespace

std::optional<IniFile> IniFile::load(const std::string& path) {
    IniFile ini;
    QFile file(QString::fromStdString(path));
    if (!file.exists())
        return ini;
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    ini.parse(ini.decode(bytes));
    return ini;
}

// The file's text as UTF-8, its encoding noted for writing back.
std::string IniFile::decode(const QByteArray& bytes) {
    const bool littleEndian = startsWith(bytes, ByteOrderMarkLE);
    if (littleEndian || startsWith(bytes, ByteOrderMarkBE)) {
        encoding_ = littleEndian ? Encoding::Utf16LE : Encoding::Utf16BE;
        QByteArrayView units = QByteArrayView(bytes).sliced(2);
        auto text = fromUtf16(units, !littleEndian);
        if (!text) {
            // Read what is there, but a write could not give the last byte back.
            writable_ = false;
            text = fromUtf16(units.first(units.size() - 1), !littleEndian);
        }
        QByteArray utf8 = text->toUtf8();
        // A lone surrogate has no UTF-8 form: such a file is read, never rewritten.
        if (QString::fromUtf8(utf8) != *text)
            writable_ = false;
        return utf8.toStdString();
    }
    std::string content = bytes.toStdString();
    if (std::string_view(content).starts_with(ByteOrderMark)) {
        byteOrderMark_ = true;
        content.erase(0, ByteOrderMark.size());
    }
    return content;
}

void IniFile::parse(std::string_view content) {
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        std::string_view line = content.substr(start, end == content.npos ? end : end - start);
        // New lines follow the file's own line ends. Carriage returns at a line's end are never
        // its text, even without a line feed after them: kept, they would turn into a line end
        // once the file is written back, and the line would read differently from what was
        // written.
        if (end != content.npos && !line.empty() && line.back() == '\r' && lines_.empty())
            lineEnd_ = "\r\n";
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines_.emplace_back(line);
        if (end == content.npos)
            break;
        start = end + 1;
    }
}

std::optional<IniFile::Range> IniFile::findSection(std::string_view section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        auto name = sectionName(lines_[i]);
        if (!name || !sameName(*name, section))
            continue;
        size_t end = i + 1;
        while (end < lines_.size() && !sectionName(lines_[end])) ++end;
        return Range{i + 1, end};
    }
    return std::nullopt;
}

std::optional<size_t> IniFile::findKey(const Range& range, std::string_view key) const {
    for (size_t i = range.begin; i < range.end; ++i) {
        auto name = keyName(lines_[i]);
        if (name && sameName(*name, key))
            return i;
    }
    return std::nullopt;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
    auto range = findSection(Trimmed(section));
    if (!range)
        return std::nullopt;
    auto line = findKey(*range, Trimmed(key));
    if (!line)
        return std::nullopt;
    return valueOf(lines_[*line]);
}

bool IniFile::setValue(std::string_view section, std::string_view key, std::string_view value) {
    section = Trimmed(section);
    key = Trimmed(key);
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value) ||
        section.find(']') != section.npos || key.find('=') != key.npos ||
        (!key.empty() && (key.front() == '[' || key.front() == ';')))
        return false;

    std::string entry = std::string(key) + "=" + std::string(value);
    auto range = findSection(section);
    if (!range) {
        if (!lines_.empty() && !Trimmed(lines_.back()).empty())
            lines_.emplace_back();
        lines_.push_back("[" + std::string(section) + "]");
        lines_.push_back(entry);
        return true;
    }
    if (auto line = findKey(*range, key)) {
        std::string& text = lines_[*line];
        size_t equals = text.find('=');
        if (equals == std::string::npos) {
            text = entry;
        } else {
            // Keep the key as written and the blanks after "=": only the value changes.
            size_t valueStart = text.find_first_not_of(" \t", equals + 1);
            text.resize(valueStart == std::string::npos ? text.size() : valueStart);
            text += value;
        }
        return true;
    }
    // A new key goes after the section's last entry, before the blank lines that close it.
    size_t insertAt = range->end;
    while (insertAt > range->begin && Trimmed(lines_[insertAt - 1]).empty()) --insertAt;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
    return true;
}

std::optional<QByteArray> IniFile::encode() const {
    QByteArray text;
    for (const std::string& line : lines_) {
        text.append(line.data(), static_cast<qsizetype>(line.size()));
        text.append(lineEnd_.data(), static_cast<qsizetype>(lineEnd_.size()));
    }
    if (encoding_ == Encoding::Utf8) {
        if (byteOrderMark_)
            text.prepend(ByteOrderMark.data(), static_cast<qsizetype>(ByteOrderMark.size()));
        return text;
    }
    // Bytes that are not UTF-8 have no UTF-16 form: refused rather than changed.
    auto unicode = exactUtf8(text);
    if (!unicode)
        return std::nullopt;
    const bool bigEndian = encoding_ == Encoding::Utf16BE;
    return QByteArray(bigEndian ? ByteOrderMarkBE.data() : ByteOrderMarkLE.data(), 2) +
           toUtf16(*unicode, bigEndian);
}

bool IniFile::save(const std::string& path) const {
    if (!writable_)
        return false;
    auto bytes = encode();
    return bytes && WriteFileContent(path, *bytes);
}

}  // namespace quorbel
