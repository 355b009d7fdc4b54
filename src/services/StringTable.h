#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorbel {

// A line of a string table that was skipped, for checks of the shipped tables.
struct StringTableIssue {
    int line = 0;  // 1-based
    std::string reason;
};

// One language's texts of one block of string IDs, read from a UTF-8 text file (".str").
// The format is described for translators in docs/strings.md: one "ID<tab or =>text" a line,
// "#" comments, escapes \n \r \t \s \\ in the text. A line that does not follow the format is
// skipped (its ID then reads as missing), so a damaged table never stops the program.
class StringTable {
  public:
    // Reads a table file. No value when the file cannot be opened or read.
    static std::optional<StringTable> loadFile(const std::string& path,
                                               std::vector<StringTableIssue>* issues = nullptr);
    static StringTable parse(std::string_view text,
                             std::vector<StringTableIssue>* issues = nullptr);

    // The text of an ID, or null when the table lacks it.
    const std::string* find(int32_t id) const;
    const std::map<int32_t, std::string>& entries() const { return entries_; }
    void set(int32_t id, std::string text) { entries_[id] = std::move(text); }

    // The whole table in file format, IDs ascending, one header comment line per entry of
    // `header` (without the "# ").
    std::string format(const std::vector<std::string>& header = {}) const;

  private:
    std::map<int32_t, std::string> entries_;
};

// The text of a table line with its escapes written out, and back.
std::string EscapeStringTableText(std::string_view text);
// False (and `out` unchanged) when the text holds an unknown escape or ends in a lone "\".
bool UnescapeStringTableText(std::string_view text, std::string& out);

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

}  // namespace quorbel
