/*
 * Runs single registry operations on the store for a key given either as a full path
 * ("HKEY_LOCAL_MACHINE\SOFTWARE\Zandrell\...") or relative to the vendor root; hivePathOf turns
 * both forms into a path below the hive. Reads run inside store_->snapshot and changes inside
 * store_->transaction, and failures throw RegToolError; import hands the text to RegFile, which
 * parses all of it before applying anything.
 */
#include "tools/RegTool.h"

#include <cctype>

#include "tools/RegFile.h"

namespace quorbel {

namespace {

// The key below the vendor root, without a leading full path or surrounding backslashes.
std::string_view belowVendorRoot(std::string_view key) {
    // The prefix is cut only where it ends at a name boundary, ignoring case:
    // "hkey_local_machine\SOFTWARE\Zandrell\App\" gives "App", "\App\Sub" gives "App\Sub".
    std::string root = std::string(HiveName) + "\\" + std::string(VendorRoot);
    if (startsWithIgnoringCase(key, root) &&
        (key.size() == root.size() || key[root.size()] == '\\'))
        key.remove_prefix(root.size());
    while (!key.empty() && key.front() == '\\') key.remove_prefix(1);
    while (!key.empty() && key.back() == '\\') key.remove_suffix(1);
    return key;
}

}  // namespace

// An empty key, or the full root path, gives "SOFTWARE\Zandrell" itself.
std::string hivePathOf(std::string_view key) {
    std::string_view below = belowVendorRoot(key);
    std::string path(VendorRoot);
    if (!below.empty())
        path += "\\" + std::string(below);
    return path;
}

// Unlike set, the read and delete operations never create a missing key.
RegistryStore::KeyId RegTool::existingKey(std::string_view key) {
    auto id = store_->openKey(RegistryStore::HiveRoot, hivePathOf(key));
    if (!id)
        throw RegToolError("the key \"" + hivePathOf(key) + "\" does not exist");
    return *id;
}

std::string RegTool::query(std::string_view key) {
    std::string out;
    store_->snapshot([&] {
        RegistryStore::KeyId id = existingKey(key);
        out = "Key: " + std::string(HiveName) + "\\" + store_->keyPath(id) + "\n";
        auto values = store_->values(id);
        out += values.empty() ? "Values: none\n" : "Values:\n";
        for (const RegistryStore::Value& value : values)
            out += "  " + RegFile::valueLine(value) + "\n";
        auto subkeys = store_->subkeys(id);
        out += subkeys.empty() ? "Subkeys: none\n" : "Subkeys:\n";
        for (const auto& [child, name] : subkeys) out += "  " + name + "\n";
    });
    return out;
}

void RegTool::set(std::string_view key, std::string_view name, std::string_view value) {
    store_->transaction([&] {
        // A missing key path is created before the value is written.
        RegistryStore::KeyId id = store_->createPath(RegistryStore::HiveRoot, hivePathOf(key));
        store_->setValue(id, name, value);
    });
}

void RegTool::deleteValue(std::string_view key, std::string_view name) {
    store_->transaction([&] {
        // A false result means the key has no value of that name.
        if (!store_->deleteValue(existingKey(key), name))
            throw RegToolError("the key \"" + hivePathOf(key) + "\" has no value \"" +
                               std::string(name) + "\"");
    });
}

void RegTool::deleteKey(std::string_view key) {
    // Checked before the transaction: an empty remainder names the vendor root itself.
    if (belowVendorRoot(key).empty())
        throw RegToolError("name a key below " + std::string(VendorRoot) +
                           "; the vendor root itself is not deleted");
    store_->transaction([&] { store_->deleteKey(existingKey(key)); });
}

std::string RegTool::exportKey(std::string_view key) {
    std::string out;
    store_->snapshot([&] { out = RegFile::write(*store_, existingKey(key)); });
    return out;
}

void RegTool::import(std::string_view text) {
    RegFile::parse(text).apply(*store_);
}

}  // namespace quorbel
