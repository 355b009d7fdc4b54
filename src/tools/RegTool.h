#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "services/RegistryStore.h"

namespace quorbel {

// A command that cannot be carried out, with the reason for the operator.
class RegToolError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The commands of quorbel-reg on one store. Key paths are written below the vendor root
// ("Common\ISData"; empty for the vendor root itself); the full path beginning with
// "HKEY_LOCAL_MACHINE\SOFTWARE\Zandrell" is accepted as well. Failures throw RegToolError,
// RegFileError or RegistryStoreError.
class RegTool {
  public:
    explicit RegTool(std::shared_ptr<RegistryStore> store) : store_(std::move(store)) {}

    // The key's path, values and subkeys as text for the operator.
    std::string query(std::string_view key);
    // Writes a value, creating the key and its parents when missing.
    void set(std::string_view key, std::string_view name, std::string_view value);
    void deleteValue(std::string_view key, std::string_view name);
    // Deletes a key below the vendor root with everything below it.
    void deleteKey(std::string_view key);
    // The key and everything below it as a REGEDIT4 file.
    std::string exportKey(std::string_view key);
    // Applies a REGEDIT4 file: every change or, on any fault, none.
    void import(std::string_view text);

  private:
    RegistryStore::KeyId existingKey(std::string_view key);

    std::shared_ptr<RegistryStore> store_;
};

// The path below the hive of a key given below the vendor root.
std::string hivePathOf(std::string_view key);

}  // namespace quorbel
