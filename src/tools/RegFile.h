#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "services/RegistryStore.h"

namespace quorbel {

inline constexpr std::string_view HiveName = "HKEY_LOCAL_MACHINE";
inline constexpr std::string_view VendorRoot = "SOFTWARE\\Zandrell";

// A .reg file that cannot be read or written; line is 0 when no line is to blame.
// Whether text begins with prefix, ignoring ASCII case (key paths, value types).
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix);

class RegFileError : public std::runtime_error {
  public:
    RegFileError(int line, const std::string& message) : std::runtime_error(message), line_(line) {}
    int line() const { return line_; }

  private:
    int line_;
};

// A registry export in the REGEDIT4 text format, limited to what the store holds: keys and text
// values below the vendor root. Values are written as "name"="data" ("@" for the unnamed value);
// a text with a line break or a zero character, which a quoted string cannot carry, as hex(1)
// bytes of its UTF-8 text.
class RegFile {
  public:
    struct ValueChange {
        int line;
        std::string name;
        std::optional<std::string> data;  // none: delete the value ("name"=-)
    };
    struct KeyChange {
        int line;
        std::string path;  // below the hive, "SOFTWARE\Zandrell\..."
        bool remove;       // [-key]: delete the key and everything below it
        std::vector<ValueChange> values;
    };

    // Reads a whole file first, so that nothing is applied from a file with a fault anywhere.
    // Throws RegFileError naming the first faulty line.
    static RegFile parse(std::string_view text);

    // The file for a key and everything below it: subkeys by name, values in store order.
    static std::string write(RegistryStore& store, RegistryStore::KeyId key);

    // One value as a line of the file: "name"="data", @ for the unnamed value.
    static std::string valueLine(const RegistryStore::Value& value);

    // Applies every change in one transaction: all of them or, when one fails, none.
    void apply(RegistryStore& store) const;

    const std::vector<KeyChange>& keys() const { return keys_; }

  private:
    std::vector<KeyChange> keys_;
};

}  // namespace quorbel
