#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace quorbel {

// A failure of the store itself (unreadable or damaged file, foreign database, lock not granted
// in time, invalid name). The message names the file and the reason.
class RegistryStoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The store stayed locked by another program longer than the wait allows.
class RegistryBusyError : public RegistryStoreError {
  public:
    using RegistryStoreError::RegistryStoreError;
};

// Why a key or value name cannot be stored: a .reg file, one entry a line, could not carry
// a line break or a NUL in a name. Empty when the name is fine.
std::string_view nameFault(std::string_view name);
// A name for a message, with line breaks and NULs shown as \r, \n and \0.
std::string printableName(std::string_view name);

// The settings registry: a tree of keys with text values, kept in one SQLite database so that
// the host and the server can use it at the same time. Names compare case-insensitively and
// keep the case they were created with. Key 1 is the local-machine hive; every key path handed
// to the store is relative to a key the caller already holds.
class RegistryStore {
  public:
    using KeyId = int64_t;
    static constexpr KeyId HiveRoot = 1;
    // Longest key name the registry accepts.
    static constexpr size_t MaxKeyNameLength = 255;
    // Deepest key below the hive the registry accepts (SOFTWARE is level 1). Deeper trees
    // could not be deleted again: SQLite stops cascading deletes at 1000 levels.
    static constexpr size_t MaxKeyDepth = 512;

    struct Value {
        std::string name;
        std::string data;
    };

    // The store named by QUORBEL_REGISTRY, else the per-user default. The environment is read on
    // every call, so a changed variable switches to another store. Throws RegistryStoreError.
    static std::shared_ptr<RegistryStore> current();
    // Where current() looks now.
    static std::string locationFromEnvironment();
    // Drops the cached connection; the next current() opens the store again.
    static void reset();

    // Opens (and when new, initialises) the database at path. Throws RegistryStoreError.
    explicit RegistryStore(std::string path);
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    const std::string& path() const { return path_; }
    // True when this process may only read the store (no write access to the file or to its
    // folder): it was opened so that it leaves nothing behind, and every write throws.
    bool readOnly() const { return !readOnlyReason_.empty(); }

    // The key at a backslash-separated path below parent: an empty path is parent itself, a
    // single trailing backslash is allowed. Empty when it does not exist.
    std::optional<KeyId> openKey(KeyId parent, std::string_view path);
    // The child key named name below parent, created when missing.
    KeyId createKey(KeyId parent, std::string_view name);
    // Creates every missing level of a backslash-separated path below parent.
    KeyId createPath(KeyId parent, std::string_view path);
    // Deletes a key with all its subkeys and values. False when it did not exist.
    bool deleteKey(KeyId key);
    bool keyExists(KeyId key);
    std::string keyName(KeyId key);
    // The backslash-separated path of a key below the hive, each level spelt as created.
    std::string keyPath(KeyId key);

    std::optional<std::string> value(KeyId key, std::string_view name);
    // Writes a text value; fails when the key no longer exists.
    void setValue(KeyId key, std::string_view name, std::string_view data);
    bool deleteValue(KeyId key, std::string_view name);
    // Values in the order they were first written.
    std::vector<Value> values(KeyId key);
    // Child keys as (id, name), sorted by name ignoring case.
    std::vector<std::pair<KeyId, std::string>> subkeys(KeyId key);

    // Runs body as one transaction: every change in it is kept, or none when it throws.
    void transaction(const std::function<void()>& body);
    // Runs body on one consistent state of the store, while other programs may go on writing.
    void snapshot(const std::function<void()>& body);

  private:
    class Statement;
    class ReadScope;
    class WriteScope;
    enum class Identity { Ours, Empty, Foreign };

    void open();
    void initialise();
    void initialiseOnce();
    void useRollbackJournal();
    Identity identify();
    void exec(const char* sql);
    int64_t queryInteger(const char* sql);
    [[noreturn]] void fail(std::string_view what) const;
    std::optional<KeyId> childKey(KeyId parent, std::string_view name);
    size_t depthOf(KeyId key);
    KeyId createChild(KeyId parent, std::string_view name, size_t depth);

    std::string path_;
    std::string readOnlyReason_;  // why this process cannot write; empty when it can
    sqlite3* db_ = nullptr;
    std::recursive_mutex mutex_;
};

}  // namespace quorbel
