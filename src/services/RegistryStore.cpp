#include "services/RegistryStore.h"

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <unistd.h>

namespace quorbel {

namespace {

// Marks a database as ours, so that a path pointing at some other SQLite file is refused
// instead of being filled with our tables.
constexpr int ApplicationId = 0x51524547;  // "QREG"
constexpr int SchemaVersion = 1;
// Long enough for any other program's write to finish, short enough that nobody hangs.
constexpr int BusyTimeoutMs = 5000;

constexpr const char* Schema = R"sql(
CREATE TABLE keys(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    parent INTEGER REFERENCES keys(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    folded TEXT NOT NULL,
    UNIQUE(parent, folded));
CREATE TABLE key_values(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    folded TEXT NOT NULL,
    data TEXT NOT NULL,
    UNIQUE(key, folded));
INSERT INTO keys(id, parent, name, folded) VALUES(1, NULL, 'HKEY_LOCAL_MACHINE', 'hkey_local_machine');
)sql";

// The form names are compared in: registry names ignore case.
std::string folded(std::string_view name) {
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))
        .toCaseFolded()
        .toStdString();
}

std::vector<std::string_view> splitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t pos = path.find('\\', start);
        parts.push_back(path.substr(start, pos == std::string_view::npos ? pos : pos - start));
        if (pos == std::string_view::npos)
            return parts;
        start = pos + 1;
    }
}

std::string envOrEmpty(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

size_t characterCount(std::string_view text) {
    return static_cast<size_t>(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).size());
}

std::mutex cacheMutex;
std::shared_ptr<RegistryStore> cachedStore;

}  // namespace

// One prepared statement, finalised when it goes out of scope.
class RegistryStore::Statement {
  public:
    Statement(RegistryStore& store, const char* sql) : store_(store) {
        if (sqlite3_prepare_v2(store_.db_, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            store_.fail("cannot be used");
    }
    ~Statement() { sqlite3_finalize(stmt_); }

    Statement& bind(int index, int64_t value) {
        sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }
    Statement& bind(int index, std::string_view text) {
        // A null pointer would bind SQL NULL; an empty text must stay an empty text.
        sqlite3_bind_text(stmt_, index, text.empty() ? "" : text.data(),
                          static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // True while rows come; false when done.
    bool step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        store_.fail("cannot be used");
    }
    int64_t integer(int column) { return sqlite3_column_int64(stmt_, column); }
    std::string text(int column) {
        auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
                 : std::string();
    }

  private:
    RegistryStore& store_;
    sqlite3_stmt* stmt_ = nullptr;
};

// A write transaction, unless one is already running (then the outer one decides). IMMEDIATE
// takes the write lock at the start, so a second process waits for it instead of failing later.
class RegistryStore::WriteScope {
  public:
    explicit WriteScope(RegistryStore& store) : store_(store) {
        if (store_.readOnly())
            throw RegistryStoreError("registry store " + store_.path_ +
                                     ": cannot write: " + store_.readOnlyReason_);
        if (sqlite3_get_autocommit(store_.db_)) {
            store_.exec("BEGIN IMMEDIATE");
            owner_ = true;
        }
    }
    ~WriteScope() {
        if (owner_ && !committed_)
            sqlite3_exec(store_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit() {
        if (owner_)
            store_.exec("COMMIT");
        committed_ = true;
    }

  private:
    RegistryStore& store_;
    bool owner_ = false;
    bool committed_ = false;
};

// A read transaction, so that several queries see the same state of the file.
class RegistryStore::ReadScope {
  public:
    explicit ReadScope(RegistryStore& store) : store_(store) {
        if (sqlite3_get_autocommit(store_.db_)) {
            store_.exec("BEGIN");
            owner_ = true;
        }
    }
    ~ReadScope() {
        if (owner_)
            sqlite3_exec(store_.db_, "COMMIT", nullptr, nullptr, nullptr);
    }

  private:
    RegistryStore& store_;
    bool owner_ = false;
};

std::string_view nameFault(std::string_view name) {
    if (name.find('\0') != std::string_view::npos)
        return "it contains a NUL character";
    if (name.find_first_of("\r\n") != std::string_view::npos)
        return "it contains a line break";
    return {};
}

std::string printableName(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c == '\0')
            out += "\\0";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::string RegistryStore::locationFromEnvironment() {
    std::string explicitPath = envOrEmpty("QUORBEL_REGISTRY");
    if (!explicitPath.empty())
        return explicitPath;
    // XDG: a relative XDG_CONFIG_HOME is invalid and must be ignored.
    std::string config = envOrEmpty("XDG_CONFIG_HOME");
    if (config.empty() || config.front() != '/')
        config = QDir::homePath().toStdString() + "/.config";
    return config + "/quorbel/registry.sqlite";
}

std::shared_ptr<RegistryStore> RegistryStore::current() {
    std::string path = locationFromEnvironment();
    std::lock_guard lock(cacheMutex);
    if (!cachedStore || cachedStore->path() != path)
        cachedStore = std::make_shared<RegistryStore>(path);
    return cachedStore;
}

void RegistryStore::reset() {
    std::lock_guard lock(cacheMutex);
    cachedStore.reset();
}

RegistryStore::RegistryStore(std::string path) : path_(std::move(path)) {
    open();
    try {
        initialise();
    } catch (...) {
        sqlite3_close(db_);
        throw;
    }
}

// A process that cannot write the store opens it read-only, decided before SQLite sees the
// file: a read-write open quietly falls back to reading, and a reader that then touches the
// journal leaves files behind, owned by it, that lock the owner out.
void RegistryStore::open() {
    QFileInfo file(QString::fromStdString(path_));
    QString dir = file.absolutePath();
    if (!QDir().mkpath(dir))
        throw RegistryStoreError("registry store " + path_ + ": cannot create the folder " +
                                 dir.toStdString());
    // Every write needs a journal file beside the store, so the folder must be writable too.
    if (::access(dir.toLocal8Bit().constData(), W_OK) != 0)
        readOnlyReason_ = "no write access to the folder " + dir.toStdString();
    else if (file.exists() && ::access(path_.c_str(), W_OK) != 0)
        readOnlyReason_ = "no write access to the file";
    if (readOnly() && !file.exists())
        throw RegistryStoreError("registry store " + path_ +
                                 ": cannot create it: " + readOnlyReason_);
    int flags = readOnly() ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(path_.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw RegistryStoreError("registry store " + path_ + ": cannot open: " + reason);
    }
}

RegistryStore::~RegistryStore() {
    sqlite3_close(db_);
}

// Opening while another process is creating the same store can meet locks that SQLite refuses
// at once instead of waiting for (changing the journal mode needs the file to itself), so the
// whole set-up is tried again until the usual timeout.
void RegistryStore::initialise() {
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, BusyTimeoutMs);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(BusyTimeoutMs);
    while (true) {
        try {
            initialiseOnce();
            return;
        } catch (const RegistryBusyError&) {
            if (std::chrono::steady_clock::now() > deadline)
                throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

void RegistryStore::initialiseOnce() {
    exec("PRAGMA foreign_keys=ON");
    // Identify the file before changing anything in it.
    Identity identity = identify();
    if (identity == Identity::Foreign)
        throw RegistryStoreError("registry store " + path_ +
                                 ": the file is a database of another program");
    if (readOnly()) {
        // Nothing may change: no journal mode, no schema. An empty file cannot be set up.
        if (identity == Identity::Empty)
            throw RegistryStoreError(
                "registry store " + path_ +
                ": the store is empty and cannot be set up: " + readOnlyReason_);
    } else {
        useRollbackJournal();
        // FULL makes a returned write survive a crash.
        exec("PRAGMA synchronous=FULL");
    }
    if (identity == Identity::Empty) {
        // Another process may be creating the same store right now: decide under the write lock.
        WriteScope scope(*this);
        identity = identify();
        if (identity == Identity::Foreign)
            throw RegistryStoreError("registry store " + path_ +
                                     ": the file is a database of another program");
        if (identity == Identity::Empty) {
            exec(Schema);
            exec(("PRAGMA application_id=" + std::to_string(ApplicationId)).c_str());
            exec(("PRAGMA user_version=" + std::to_string(SchemaVersion)).c_str());
        }
        scope.commit();
    }
    int64_t version = queryInteger("PRAGMA user_version");
    if (version != SchemaVersion)
        throw RegistryStoreError("registry store " + path_ +
                                 ": written by another version of Quorbel (format " +
                                 std::to_string(version) + ")");
}

// The rollback journal, not WAL: a WAL store makes every process that opens it create (and own)
// shared-memory and log files beside it, which a user who may only read the store would leave
// behind for the owner to trip over. Readers of a rollback-journal store need nothing but the
// file. A store left in WAL mode by an earlier version is switched when nobody else has it
// open; until then it keeps working as it is, so a refused switch is no error.
void RegistryStore::useRollbackJournal() {
    {
        Statement q(*this, "PRAGMA journal_mode");
        if (q.step() && q.text(0) == "delete")
            return;
    }  // finalised: a statement still running would block the switch
    sqlite3_exec(db_, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
}

int64_t RegistryStore::queryInteger(const char* sql) {
    Statement q(*this, sql);
    return q.step() ? q.integer(0) : 0;
}

// Ours, empty (new) or another program's, read in one snapshot.
RegistryStore::Identity RegistryStore::identify() {
    ReadScope scope(*this);
    if (queryInteger("PRAGMA application_id") == ApplicationId)
        return Identity::Ours;
    if (queryInteger("PRAGMA application_id") == 0 &&
        queryInteger("SELECT count(*) FROM sqlite_master") == 0)
        return Identity::Empty;
    return Identity::Foreign;
}

void RegistryStore::exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail("cannot be used");
}

void RegistryStore::fail(std::string_view what) const {
    int code = sqlite3_extended_errcode(db_);
    std::string reason = sqlite3_errmsg(db_);
    if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED)
        throw RegistryBusyError("registry store " + path_ + ": " + std::string(what) +
                                ": another program keeps the registry locked");
    throw RegistryStoreError("registry store " + path_ + ": " + std::string(what) + ": " + reason);
}

std::optional<RegistryStore::KeyId> RegistryStore::childKey(KeyId parent, std::string_view name) {
    Statement q(*this, "SELECT id FROM keys WHERE parent=?1 AND folded=?2");
    q.bind(1, parent).bind(2, folded(name));
    if (q.step())
        return q.integer(0);
    return std::nullopt;
}

std::optional<RegistryStore::KeyId> RegistryStore::openKey(KeyId parent, std::string_view path) {
    std::lock_guard lock(mutex_);
    if (!path.empty() && path.back() == '\\')
        path.remove_suffix(1);
    ReadScope scope(*this);
    if (!keyExists(parent))
        return std::nullopt;
    if (path.empty())
        return parent;
    KeyId key = parent;
    for (std::string_view part : splitPath(path)) {
        auto child = part.empty() ? std::nullopt : childKey(key, part);
        if (!child)
            return std::nullopt;
        key = *child;
    }
    return key;
}

RegistryStore::KeyId RegistryStore::createKey(KeyId parent, std::string_view name) {
    std::lock_guard lock(mutex_);
    return createChild(parent, name, depthOf(parent) + 1);
}

// Levels below the hive: the hive is 0, SOFTWARE 1.
size_t RegistryStore::depthOf(KeyId key) {
    Statement q(*this,
                "WITH RECURSIVE up(id) AS (SELECT ?1 UNION ALL "
                "SELECT keys.parent FROM keys JOIN up ON keys.id=up.id "
                "WHERE keys.parent IS NOT NULL) SELECT count(*) - 1 FROM up");
    q.bind(1, key);
    return q.step() ? static_cast<size_t>(q.integer(0)) : 0;
}

RegistryStore::KeyId RegistryStore::createChild(KeyId parent, std::string_view name, size_t depth) {
    if (name.empty() || name.find('\\') != std::string_view::npos ||
        characterCount(name) > MaxKeyNameLength)
        throw RegistryStoreError("registry store " + path_ + ": invalid key name \"" +
                                 printableName(name) + "\"");
    if (std::string_view fault = nameFault(name); !fault.empty())
        throw RegistryStoreError("registry store " + path_ + ": invalid key name \"" +
                                 printableName(name) + "\": " + std::string(fault));
    if (depth > MaxKeyDepth)
        throw RegistryStoreError("registry store " + path_ + ": the key \"" + std::string(name) +
                                 "\" would lie " + std::to_string(depth) +
                                 " levels deep; the registry allows " +
                                 std::to_string(MaxKeyDepth));
    WriteScope scope(*this);
    if (!keyExists(parent))
        throw RegistryStoreError("registry store " + path_ + ": the parent key of \"" +
                                 std::string(name) + "\" was deleted");
    std::optional<KeyId> key = childKey(parent, name);
    if (!key) {
        Statement insert(*this, "INSERT INTO keys(parent, name, folded) VALUES(?1, ?2, ?3)");
        insert.bind(1, parent).bind(2, name).bind(3, folded(name));
        insert.step();
        key = sqlite3_last_insert_rowid(db_);
    }
    scope.commit();
    return *key;
}

RegistryStore::KeyId RegistryStore::createPath(KeyId parent, std::string_view path) {
    std::lock_guard lock(mutex_);
    WriteScope scope(*this);
    KeyId key = parent;
    if (!path.empty() && path.back() == '\\')
        path.remove_suffix(1);
    if (!path.empty()) {
        size_t depth = depthOf(parent);
        for (std::string_view part : splitPath(path)) key = createChild(key, part, ++depth);
    }
    scope.commit();
    return key;
}

bool RegistryStore::deleteKey(KeyId key) {
    std::lock_guard lock(mutex_);
    if (key == HiveRoot)
        throw RegistryStoreError("registry store " + path_ + ": the hive cannot be deleted");
    WriteScope scope(*this);
    Statement del(*this, "DELETE FROM keys WHERE id=?1");
    del.bind(1, key).step();
    bool deleted = sqlite3_changes(db_) > 0;
    scope.commit();
    return deleted;
}

bool RegistryStore::keyExists(KeyId key) {
    std::lock_guard lock(mutex_);
    Statement q(*this, "SELECT 1 FROM keys WHERE id=?1");
    q.bind(1, key);
    return q.step();
}

std::string RegistryStore::keyName(KeyId key) {
    std::lock_guard lock(mutex_);
    Statement q(*this, "SELECT name FROM keys WHERE id=?1");
    q.bind(1, key);
    return q.step() ? q.text(0) : std::string();
}

std::string RegistryStore::keyPath(KeyId key) {
    std::lock_guard lock(mutex_);
    ReadScope scope(*this);
    std::string path;
    while (key != HiveRoot) {
        Statement q(*this, "SELECT parent, name FROM keys WHERE id=?1");
        q.bind(1, key);
        if (!q.step())
            throw RegistryStoreError("registry store " + path_ + ": the key was deleted");
        path = path.empty() ? q.text(1) : q.text(1) + "\\" + path;
        key = q.integer(0);
    }
    return path;
}

std::optional<std::string> RegistryStore::value(KeyId key, std::string_view name) {
    std::lock_guard lock(mutex_);
    Statement q(*this, "SELECT data FROM key_values WHERE key=?1 AND folded=?2");
    q.bind(1, key).bind(2, folded(name));
    if (q.step())
        return q.text(0);
    return std::nullopt;
}

void RegistryStore::setValue(KeyId key, std::string_view name, std::string_view data) {
    std::lock_guard lock(mutex_);
    if (std::string_view fault = nameFault(name); !fault.empty())
        throw RegistryStoreError("registry store " + path_ + ": invalid value name \"" +
                                 printableName(name) + "\": " + std::string(fault));
    WriteScope scope(*this);
    if (!keyExists(key))
        throw RegistryStoreError("registry store " + path_ + ": the key of value \"" +
                                 std::string(name) + "\" was deleted");
    // An existing value keeps its place and the case of its name, as in the registry.
    Statement upsert(*this,
                     "INSERT INTO key_values(key, name, folded, data) VALUES(?1, ?2, ?3, ?4) "
                     "ON CONFLICT(key, folded) DO UPDATE SET data=excluded.data");
    upsert.bind(1, key).bind(2, name).bind(3, folded(name)).bind(4, data);
    upsert.step();
    scope.commit();
}

bool RegistryStore::deleteValue(KeyId key, std::string_view name) {
    std::lock_guard lock(mutex_);
    WriteScope scope(*this);
    Statement del(*this, "DELETE FROM key_values WHERE key=?1 AND folded=?2");
    del.bind(1, key).bind(2, folded(name)).step();
    bool deleted = sqlite3_changes(db_) > 0;
    scope.commit();
    return deleted;
}

std::vector<RegistryStore::Value> RegistryStore::values(KeyId key) {
    std::lock_guard lock(mutex_);
    Statement q(*this, "SELECT name, data FROM key_values WHERE key=?1 ORDER BY id");
    q.bind(1, key);
    std::vector<Value> result;
    while (q.step()) result.push_back({q.text(0), q.text(1)});
    return result;
}

std::vector<std::pair<RegistryStore::KeyId, std::string>> RegistryStore::subkeys(KeyId key) {
    std::lock_guard lock(mutex_);
    Statement q(*this, "SELECT id, name FROM keys WHERE parent=?1 ORDER BY folded, name");
    q.bind(1, key);
    std::vector<std::pair<KeyId, std::string>> result;
    while (q.step()) result.emplace_back(q.integer(0), q.text(1));
    return result;
}

void RegistryStore::transaction(const std::function<void()>& body) {
    std::lock_guard lock(mutex_);
    WriteScope scope(*this);
    body();
    scope.commit();
}

void RegistryStore::snapshot(const std::function<void()>& body) {
    std::lock_guard lock(mutex_);
    ReadScope scope(*this);
    body();
}

}  // namespace quorbel
