#include "services/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

namespace quorbel {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

std::string_view trimmed(std::string_view text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool sameName(std::string_view a, std::string_view b) {
    return toQString(a).compare(toQString(b), Qt::CaseInsensitive) == 0;
}

// The name of a "[section]" line, or nothing for any other line.
std::optional<std::string_view> sectionName(std::string_view line) {
    std::string_view text = trimmed(line);
    if (text.empty() || text.front() != '[')
        return std::nullopt;
    text.remove_prefix(1);
    return trimmed(text.substr(0, text.find(']')));
}

// The key of a "key=value" line (a line without "=" is a key without a value); nothing for
// blank lines and comments.
std::optional<std::string_view> keyName(std::string_view line) {
    std::string_view text = trimmed(line);
    if (text.empty() || text.front() == ';')
        return std::nullopt;
    return trimmed(text.substr(0, text.find('=')));
}

std::string valueOf(std::string_view line) {
    size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return {};
    std::string_view text = trimmed(line.substr(equals + 1));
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
    std::string_view content(bytes.constData(), static_cast<size_t>(bytes.size()));
    if (content.starts_with(ByteOrderMark)) {
        ini.byteOrderMark_ = true;
        content.remove_prefix(ByteOrderMark.size());
    }
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        std::string_view line = content.substr(start, end == content.npos ? end : end - start);
        // New lines follow the file's own line ends.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
            if (ini.lines_.empty())
                ini.lineEnd_ = "\r\n";
        }
        ini.lines_.emplace_back(line);
        if (end == content.npos)
            break;
        start = end + 1;
    }
    return ini;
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
    auto range = findSection(trimmed(section));
    if (!range)
        return std::nullopt;
    auto line = findKey(*range, trimmed(key));
    if (!line)
        return std::nullopt;
    return valueOf(lines_[*line]);
}

bool IniFile::setValue(std::string_view section, std::string_view key, std::string_view value) {
    section = trimmed(section);
    key = trimmed(key);
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value) ||
        section.find(']') != section.npos || key.find('=') != key.npos ||
        (!key.empty() && (key.front() == '[' || key.front() == ';')))
        return false;

    std::string entry = std::string(key) + "=" + std::string(value);
    auto range = findSection(section);
    if (!range) {
        if (!lines_.empty() && !trimmed(lines_.back()).empty())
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
    while (insertAt > range->begin && trimmed(lines_[insertAt - 1]).empty()) --insertAt;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
    return true;
}

bool IniFile::save(const std::string& path) const {
    QByteArray bytes;
    if (byteOrderMark_)
        bytes.append(ByteOrderMark.data(), static_cast<qsizetype>(ByteOrderMark.size()));
    for (const std::string& line : lines_) {
        bytes.append(line.data(), static_cast<qsizetype>(line.size()));
        bytes.append(lineEnd_.data(), static_cast<qsizetype>(lineEnd_.size()));
    }
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace quorbel
