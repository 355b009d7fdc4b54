#pragma once

#include <QJsonArray>
#include <map>
#include <string>

namespace quorbel {

// One registry value below the vendor root, as the store spells it.
struct RegistryValueAt {
    std::string key;  // below the vendor root: "Common\ISData"
    std::string name;
    std::string data;
};

// Every value below the vendor root of the current store, by key and value name compared
// without case (as the registry compares them).
using RegistryValues = std::map<std::string, RegistryValueAt>;

// Reads the current store (QUORBEL_REGISTRY). Throws RegistryStoreError.
RegistryValues ReadVendorValues();

// What changed between two readings, in key and name order: each entry has `key`, `value`,
// `before` and `after` (null where the value did not exist).
QJsonArray RegistryChanges(const RegistryValues& before, const RegistryValues& after);

// Applies a REGEDIT4 file to the current store through the project's .reg import. Throws
// RegFileError or RegistryStoreError; std::runtime_error when the file cannot be read.
void ImportRegFile(const std::string& path);

}  // namespace quorbel
