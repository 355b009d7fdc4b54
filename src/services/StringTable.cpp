/*
 * Reads and writes the string-table text format. parse walks the input line by line, dropping a
 * byte-order mark, line endings, blank lines and "#" comments, and hands each remaining line to
 * parseLine, which splits off the numeric ID, checks the text is UTF-8 and undoes its escapes. A
 * bad line or a repeated ID becomes an issue with its 1-based line number and is left out, so the
 * first good line for an ID wins. format goes the other way through EscapeStringTableText, whose
 * output UnescapeStringTableText turns back into the same text.
 */
#include "services/StringTable.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace quorbel {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Splits "ID<sep>text" and checks each part; the reason is empty on success.
std::string parseLine(std::string_view line, int32_t& id, std::string& text) {
    // Only digits count, so a minus sign is rejected as "no numeric ID"; for "42\tHi" digitsEnd is
    // 2.
    size_t digitsEnd = 0;
    while (digitsEnd < line.size() && line[digitsEnd] >= '0' && line[digitsEnd] <= '9') ++digitsEnd;
    if (digitsEnd == 0)
        return "the line does not start with a numeric ID";
    // The digits can still overflow int32_t: "2147483648" makes from_chars report out of range.
    auto [ptr, ec] = std::from_chars(line.data(), line.data() + digitsEnd, id);
    if (ec != std::errc() || ptr != line.data() + digitsEnd)
        return "the ID is too large";
    size_t pos = digitsEnd;
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (pos >= line.size() || (line[pos] != '=' && line[pos] != '\t'))
        return "the ID is not followed by a tab or \"=\"";
    // The text is trimmed after the separator, so "42 =  Hi " yields "Hi"; a space at either edge
    // survives only when written as \s.
    std::string_view raw = trimBlanks(line.substr(pos + 1));
    // Escapes are all ASCII, so checking UTF-8 before unescaping gives the same answer as checking
    // after.
    if (!IsValidUtf8(raw))
        return "the text is not valid UTF-8";
    if (!UnescapeStringTableText(raw, text))
        return "the text holds an unknown escape (known: \\n \\r \\t \\s \\\\)";
    return {};
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        auto c = static_cast<unsigned char>(bytes[i]);
        int follow = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            follow = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            follow = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            follow = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The whole sequence must fit: a three-byte lead at index 3 of a five-byte input needs
        // index 5, and 3 + 2 >= 5 rejects it.
        if (i + follow >= bytes.size())
            return false;
        for (int k = 1; k <= follow; ++k) {
            auto cc = static_cast<unsigned char>(bytes[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are not text.
        static const uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        // Each length has a smallest code point it may carry; the bytes C0 80 decode to 0, below
        // 0x80, and are refused as overlong.
        if (cp < minimum[follow] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += follow + 1;
    }
    return true;
}

std::string EscapeStringTableText(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A single-character text is at both edges. Only edge spaces need \s, because the reader
        // trims blanks there: " a b " becomes "\sa b\s".
        bool atEdge = i == 0 || i + 1 == text.size();
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case ' ':
                out += atEdge ? "\\s" : " ";
                break;
            default:
                out += c;
        }
    }
    return out;
}

bool UnescapeStringTableText(std::string_view text, std::string& out) {
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            result += text[i];
            continue;
        }
        // A lone backslash at the end fails. result is built apart from out, so out stays
        // unchanged on every failure.
        if (++i == text.size())
            return false;
        switch (text[i]) {
            case 'n':
                result += '\n';
                break;
            case 'r':
                result += '\r';
                break;
            case 't':
                result += '\t';
                break;
            case 's':
                result += ' ';
                break;
            case '\\':
                result += '\\';
                break;
            default:
                return false;
        }
    }
    out = std::move(result);
    return true;
}

StringTable StringTable::parse(std::string_view text, std::vector<StringTableIssue>* issues) {
    StringTable table;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);  // editors on other systems like to add a byte-order mark
    int lineNo = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline gives npos, which takes the rest and empties text so the
        // loop ends.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNo;
        // Handles files with CR LF line endings.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::string_view content = trimBlanks(line);
        if (content.empty() || content.front() == '#')
            continue;
        int32_t id = 0;
        std::string value;
        std::string reason = parseLine(content, id, value);
        // A repeated ID keeps the earlier text and reports the later line.
        if (reason.empty() && table.entries_.count(id))
            reason = "the ID " + std::to_string(id) + " occurs before; this line is ignored";
        if (!reason.empty()) {
            // issues may be null; the bad line is then skipped without a report.
            if (issues)
                issues->push_back({lineNo, reason});
            continue;
        }
        table.entries_.emplace(id, std::move(value));
    }
    return table;
}

std::optional<StringTable> StringTable::loadFile(const std::string& path,
                                                 std::vector<StringTableIssue>* issues) {
    // Binary mode keeps CR bytes, which parse removes itself.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // An empty file is not an error; it yields an empty table.
    if (in.bad())
        return std::nullopt;
    return parse(buffer.str(), issues);
}

// The pointer points into the table's map, so it lives no longer than the table.
const std::string* StringTable::find(int32_t id) const {
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : &it->second;
}

std::string StringTable::format(const std::vector<std::string>& header) const {
    std::string out;
    for (const auto& line : header) out += "# " + line + "\n";
    // An empty text gets "=": a tab at the end of a line is trimmed away as a blank on reading.
    for (const auto& [id, text] : entries_)
        out +=
            std::to_string(id) + (text.empty() ? "=" : "\t") + EscapeStringTableText(text) + "\n";
    return out;
}

}  // namespace quorbel
