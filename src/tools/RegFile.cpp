#include "tools/RegFile.h"

#include <QString>
#include <algorithm>
#include <cctype>

#include "services/Trimmed.h"

namespace quorbel {

namespace {

using KeyId = RegistryStore::KeyId;

constexpr std::string_view Header = "REGEDIT4";
constexpr std::string_view LineEnd = "\r\n";  // as the registry editor writes them
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// Decoding replaces invalid sequences, so re-encoding gives different bytes whenever the input was
// not valid UTF-8.
bool isUtf8(std::string_view text) {
    QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

// The explicit length 3 keeps the zero character in the set; a plain literal would end the view
// before it.
bool hasLineBreakOrZero(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// ---- writing ----

std::string quoted(std::string_view text) {
    // Only backslash and quote are escaped, the two escapes quotedText accepts when reading the
    // text back.
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// Each byte becomes two lowercase digits and a comma, so "a\nb" gives hex(1):61,0a,62,00; the
// final 00 is a terminating zero that hexValue drops again on import.
std::string hexText(std::string_view text) {
    static const char digits[] = "0123456789abcdef";
    std::string out = "hex(1):";
    for (unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
        out += ',';
    }
    return out + "00";
}

void writeKey(RegistryStore& store, KeyId key, const std::string& path, std::string& out) {
    if (std::string_view fault = nameFault(path); !fault.empty())
        throw RegFileError(
            0, "the key \"" + printableName(path) + "\" cannot be written: " + std::string(fault));
    out += "[" + path + "]";
    out += LineEnd;
    for (const RegistryStore::Value& value : store.values(key)) {
        if (std::string_view fault = nameFault(value.name); !fault.empty())
            throw RegFileError(0, "the value \"" + printableName(value.name) + "\" of key \"" +
                                      path + "\" cannot be written: " + std::string(fault));
        out += RegFile::valueLine(value);
        out += LineEnd;
    }
    out += LineEnd;
    // Children follow their parent's block, so on import every parent's [key] line comes before
    // its children's; each child path is the parent's with a backslash and the child's name.
    for (const auto& [child, name] : store.subkeys(key))
        writeKey(store, child, path + "\\" + name, out);
}

// ---- reading ----

class Parser {
  public:
    // lines_ holds views into text, so the text must outlive the Parser; parse builds and runs it
    // in one expression. Stripping a trailing '\r' accepts CRLF and LF files alike.
    explicit Parser(std::string_view text) {
        if (text.starts_with(ByteOrderMark))
            text.remove_prefix(ByteOrderMark.size());
        size_t start = 0;
        // Looping while start <= size yields a final empty line after a closing "\n", and one
        // empty line for an empty text.
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            std::string_view line = text.substr(start, end == text.npos ? end : end - start);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            lines_.push_back(line);
            if (end == text.npos)
                break;
            start = end + 1;
        }
    }

    std::vector<RegFile::KeyChange> run() {
        // The first line must be exactly REGEDIT4 after trimming; a header of the later format
        // gets its own message.
        if (lines_.empty() || Trimmed(lines_[0]) != Header) {
            if (!lines_.empty() && startsWithIgnoringCase(Trimmed(lines_[0]), "Windows Registry"))
                fail("only REGEDIT4 files can be imported; export the keys as REGEDIT4");
            fail("the file does not start with REGEDIT4");
        }
        std::vector<RegFile::KeyChange> keys;
        // index_ is a member so that fail reports the current line and hexValue can consume
        // continuation lines, which this loop then skips.
        for (index_ = 1; index_ < lines_.size(); ++index_) {
            std::string_view line = Trimmed(lines_[index_]);
            // Checked before comments are skipped, so an invalid comment line fails too.
            if (!isUtf8(line))
                fail("the line is not UTF-8 text");
            if (line.empty() || line.front() == ';')
                continue;
            if (line.front() == '[') {
                keys.push_back(keyChange(line));
                continue;
            }
            if (line.front() != '"' && line.front() != '@')
                fail("expected a [key] line or a value line");
            // Values attach to the most recent [key] line.
            if (keys.empty())
                fail("a value comes before any [key] line");
            if (keys.back().remove)
                fail("a key that is deleted cannot have values");
            keys.back().values.push_back(valueChange(line));
        }
        return keys;
    }

  private:
    [[noreturn]] void fail(const std::string& message) const {
        throw RegFileError(lineNumber(), message);
    }
    // lines_[0] is the first line of the file, hence the + 1.
    int lineNumber() const { return static_cast<int>(index_) + 1; }

    RegFile::KeyChange keyChange(std::string_view line) {
        if (line.back() != ']')
            fail("a key line must end with \"]\"");
        // "[-HKEY_LOCAL_MACHINE\SOFTWARE\Zandrell\App]" gives
        // "-HKEY_LOCAL_MACHINE\SOFTWARE\Zandrell\App", then remove true and the path without the
        // minus.
        std::string_view path = line.substr(1, line.size() - 2);
        bool remove = !path.empty() && path.front() == '-';
        if (remove)
            path.remove_prefix(1);
        std::string root = std::string(HiveName) + "\\" + std::string(VendorRoot);
        // The second test rejects a prefix that only matches part of a name, such as a key named
        // "ZandrellX".
        if (!startsWithIgnoringCase(path, root) ||
            (path.size() > root.size() && path[root.size()] != '\\'))
            fail("the key is not below " + root);
        if (remove && path.size() == root.size())
            fail("the vendor root " + root + " itself cannot be deleted; name a key below it");
        // Only the hive and its backslash are cut, so the stored path starts with SOFTWARE and
        // keeps the case written in the file.
        path.remove_prefix(HiveName.size() + 1);
        // Levels count from SOFTWARE, so the two names of the vendor root count toward
        // MaxKeyDepth.
        size_t levels = 0;
        size_t start = 0;
        while (true) {
            size_t end = path.find('\\', start);
            std::string_view name = path.substr(start, end == path.npos ? end : end - start);
            if (name.empty())
                fail("the key path has an empty name in it");
            // Length is counted in UTF-16 units of the decoded name, not in bytes.
            if (QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).size() >
                static_cast<qsizetype>(RegistryStore::MaxKeyNameLength))
                fail("a key name is longer than 255 characters");
            if (std::string_view fault = nameFault(name); !fault.empty())
                fail("the key name \"" + printableName(name) +
                     "\" cannot be stored: " + std::string(fault));
            if (++levels > RegistryStore::MaxKeyDepth)
                fail("the key lies deeper than " + std::to_string(RegistryStore::MaxKeyDepth) +
                     " levels, the deepest the registry allows");
            if (end == path.npos)
                break;
            start = end + 1;
        }
        return {lineNumber(), std::string(path), remove, {}};
    }

    RegFile::ValueChange valueChange(std::string_view line) {
        size_t pos = 0;
        std::string name;
        // "@" is the unnamed value, kept with an empty name.
        if (line.front() == '@')
            pos = 1;
        else
            name = quotedText(line, pos);
        if (std::string_view fault = nameFault(name); !fault.empty())
            fail("the value name \"" + printableName(name) +
                 "\" cannot be stored: " + std::string(fault));
        std::string_view rest = Trimmed(line.substr(pos));
        if (rest.empty() || rest.front() != '=')
            fail("expected \"=\" after the value name");
        rest = Trimmed(rest.substr(1));
        int line0 = lineNumber();
        // "-" deletes the value and is stored as a change without data.
        if (rest == "-")
            return {line0, name, std::nullopt};
        if (!rest.empty() && rest.front() == '"') {
            size_t end = 0;
            std::string data = quotedText(rest, end);
            if (!Trimmed(rest.substr(end)).empty())
                fail("unexpected text after the value");
            return {line0, name, data};
        }
        // Both hex(1) and hex(2) are taken as text; 7 is the length of either prefix.
        if (startsWithIgnoringCase(rest, "hex(1):") || startsWithIgnoringCase(rest, "hex(2):"))
            return {line0, name, hexValue(rest.substr(7))};
        // Every other type, including other hex(n) forms, is refused here because the store keeps
        // text only.
        if (startsWithIgnoringCase(rest, "dword:") || startsWithIgnoringCase(rest, "hex"))
            fail("only text values can be imported; the registry holds nothing else");
        fail("a value must be a quoted text, hex(1): bytes or -");
    }

    // The text of a quoted string starting at pos; pos ends after the closing quote.
    std::string quotedText(std::string_view line, size_t& pos) {
        std::string text;
        // The opening quote sits at pos, so reading starts after it.
        for (size_t i = pos + 1; i < line.size(); ++i) {
            char c = line[i];
            if (c == '"') {
                pos = i + 1;
                return text;
            }
            if (c == '\\') {
                // Only the two escapes that quoted writes are accepted.
                if (i + 1 >= line.size() || (line[i + 1] != '\\' && line[i + 1] != '"'))
                    fail("only \\\\ and \\\" may follow a backslash in a quoted text");
                c = line[++i];
            }
            text += c;
        }
        fail("the quoted text does not end");
    }

    // Comma-separated bytes; a line ending in a backslash goes on on the next line.
    std::string hexValue(std::string_view first) {
        std::string list;
        std::string_view part = Trimmed(first);
        // "61,0a,\" followed by "62,00" joins to "61,0a,62,00"; advancing index_ makes a later
        // fault name the continuation line.
        while (!part.empty() && part.back() == '\\') {
            list += part.substr(0, part.size() - 1);
            if (index_ + 1 >= lines_.size())
                fail("the hex bytes go on past the end of the file");
            part = Trimmed(lines_[++index_]);
        }
        list += part;
        std::string bytes;
        size_t start = 0;
        while (start < list.size()) {
            size_t end = list.find(',', start);
            std::string_view token =
                Trimmed(std::string_view(list).substr(start, end == list.npos ? end : end - start));
            // One or two hex digits per token means stoi in base 16 always yields a value that
            // fits a byte.
            if (token.empty() || token.size() > 2 ||
                !std::all_of(token.begin(), token.end(),
                             [](unsigned char c) { return std::isxdigit(c); }))
                fail("\"" + std::string(token) + "\" is not a hex byte");
            bytes += static_cast<char>(std::stoi(std::string(token), nullptr, 16));
            if (end == list.npos)
                break;
            start = end + 1;
        }
        // A text value is stored with its terminating zero.
        if (!bytes.empty() && bytes.back() == '\0')
            bytes.pop_back();
        // "61,0a,62,00" gives "a\nb" after the zero is dropped; anything not UTF-8 is refused like
        // a text line.
        if (!isUtf8(bytes))
            fail("the hex bytes are not UTF-8 text");
        return bytes;
    }

    std::vector<std::string_view> lines_;
    size_t index_ = 0;
};

}  // namespace

// Compares byte by byte through tolower; a text shorter than the prefix never matches.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

RegFile RegFile::parse(std::string_view text) {
    RegFile file;
    // Parser throws at the first fault, so keys_ is only set from a complete run.
    file.keys_ = Parser(text).run();
    return file;
}

// Shared by writeKey and RegTool::query, so both show a value the same way.
std::string RegFile::valueLine(const RegistryStore::Value& value) {
    return (value.name.empty() ? std::string("@") : quoted(value.name)) + "=" +
           (hasLineBreakOrZero(value.data) ? hexText(value.data) : quoted(value.data));
}

std::string RegFile::write(RegistryStore& store, KeyId key) {
    // The header is followed by one blank line before the first key.
    std::string out = std::string(Header) + std::string(LineEnd) + std::string(LineEnd);
    store.snapshot(
        [&] { writeKey(store, key, std::string(HiveName) + "\\" + store.keyPath(key), out); });
    return out;
}

// Changes replay in file order, so a [-key] followed by the same [key] recreates it with only the
// listed values.
void RegFile::apply(RegistryStore& store) const {
    store.transaction([&] {
        for (const KeyChange& change : keys_) {
            if (change.remove) {
                // Deleting a key that does not exist is skipped, not an error.
                if (auto key = store.openKey(RegistryStore::HiveRoot, change.path))
                    store.deleteKey(*key);
                continue;
            }
            // Called for every non-deleted key, so a [key] line without values still makes sure
            // the key exists.
            KeyId key = store.createPath(RegistryStore::HiveRoot, change.path);
            for (const ValueChange& value : change.values) {
                if (value.data)
                    store.setValue(key, value.name, *value.data);
                else
                    store.deleteValue(key, value.name);
            }
        }
    });
}

}  // namespace quorbel
