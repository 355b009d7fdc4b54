#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "automation/VariantArray.h"
#include "services/RegistryStore.h"

namespace quorbel {

// Error numbers RegEntry raises as AutomationError.
namespace regerr {
constexpr int32_t CreateFailed = 5000;
constexpr int32_t OpenFailed = 5001;
constexpr int32_t WriteFailed = 5002;
}  // namespace regerr

// One open key below the vendor root of the local-machine hive, with text values. Created for
// one task and released; opening another key closes the previous one. Operations that need a
// key do nothing (or return empty, False or 0) while none is open.
class RegEntry {
  public:
    RegEntry();
    ~RegEntry();
    RegEntry(const RegEntry&) = delete;
    RegEntry& operator=(const RegEntry&) = delete;

    // The vendor root every key path starts from, "SOFTWARE\Zandrell".
    const std::string& DefaultRoot() const { return defaultRoot_; }
    void SetDefaultRoot(std::string root) { defaultRoot_ = std::move(root); }

    // Opens an existing key (blanks and trailing backslashes removed); raises 5001 when missing.
    void OpenKey(std::string_view key);
    // Opens the key, creating every missing level; raises 5000 when a level cannot be made.
    void CreateKey(std::string_view key);
    // True when the key exists; never raises and leaves the current key alone.
    bool TestKey(std::string_view key);

    // The text of a value; empty when missing, too long (255 bytes and more) or no key is open.
    std::string GetString(std::string_view name);
    // Writes a text value; an empty value deletes it. Raises 5002 when the write fails.
    void SetString(std::string_view name, std::string_view value);
    // False for a missing value, "", "0", "no" and "false" (any case); True for anything else.
    bool GetBoolean(std::string_view name);
    // Writes "true" or "false".
    void SetBoolean(std::string_view name, bool value);
    // Deletes a value of the current key; failures are ignored.
    void DeleteValue(std::string_view name);
    // Lists the values of the current key as a (0 To 2, 0 To n) array: row i holds name and data
    // of value i, row n stays empty. Returns n, or 0 when no key is open or on any error.
    int16_t QueryValues(std::shared_ptr<VariantArray>& results);

  private:
    RegistryStore::KeyId OpenInternal(RegistryStore::KeyId root, std::string_view path);
    RegistryStore::KeyId CreateInternal(RegistryStore::KeyId root, std::string_view path);
    void CloseKey();
    std::string fullPath(std::string_view key) const;

    std::string defaultRoot_;
    std::shared_ptr<RegistryStore> store_;
    RegistryStore::KeyId currentKey_ = 0;
};

}  // namespace quorbel
