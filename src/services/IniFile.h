#pragma once

#include <QByteArray>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorbel {

// An INI file held as its lines, read and updated with the rules of the Windows profile
// functions: "[section]" headers and "key=value" lines, names ignoring case and surrounding
// blanks, a value's surrounding blanks and one pair of enclosing quotes dropped on reading, the
// first section of a name and the first key of a name used. Every line not written to stays as
// it was, comments included.
//
// A file starts in UTF-8 (with or without its byte order mark; bytes that are not UTF-8 are
// kept as they are) or, after its byte order mark, in UTF-16 little or big endian, and is
// written back in its own encoding. A UTF-16 file that does not decode cleanly is read but
// never written, and a value that UTF-16 cannot carry is refused.
class IniFile {
  public:
    // The file's lines; a missing file gives an empty one. Empty when the file cannot be read.
    static std::optional<IniFile> load(const std::string& path);

    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    // Updates the key in place, or adds it at the end of its section, or adds the section at the
    // end of the file. False (nothing changed) when a name or the value would break the file:
    // a line break anywhere, "=" in a key or a key starting with "[" or ";", "]" in a section.
    bool setValue(std::string_view section, std::string_view key, std::string_view value);

    // Writes the file in its encoding (see FileWrite.h for how). False on any failure, and
    // for a file that cannot be written back as it was read.
    bool save(const std::string& path) const;

  private:
    struct Range {
        size_t begin;  // first line after the header
        size_t end;    // next header or the end of the file
    };
    std::optional<Range> findSection(std::string_view section) const;
    std::optional<size_t> findKey(const Range& range, std::string_view key) const;

    enum class Encoding { Utf8, Utf16LE, Utf16BE };

    void parse(std::string_view content);
    std::string decode(const QByteArray& bytes);
    std::optional<QByteArray> encode() const;

    std::vector<std::string> lines_;
    std::string lineEnd_ = "\n";
    Encoding encoding_ = Encoding::Utf8;
    bool byteOrderMark_ = false;
    bool writable_ = true;
};

}  // namespace quorbel
