#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestGuards.h"
#include "services/RegistryStore.h"

namespace quorbel {
namespace {

using KeyId = RegistryStore::KeyId;

class RegistryStoreTest : public ::testing::Test {
  protected:
    test::TemporaryRegistry registry_;
    std::shared_ptr<RegistryStore> store_ = RegistryStore::current();
};

TEST_F(RegistryStoreTest, shouldKeepWritesAcrossReopening) {
    KeyId key = store_->createPath(RegistryStore::HiveRoot, "SOFTWARE\\Zandrell\\Common");
    store_->setValue(key, "DefaultLanguage", "1031");
    store_->setValue(key, "Empty", "");
    store_.reset();
    RegistryStore::reset();

    auto reopened = RegistryStore::current();
    auto found = reopened->openKey(RegistryStore::HiveRoot, "software\\ZANDRELL\\common");
    ASSERT_TRUE(found);
    EXPECT_EQ(reopened->value(*found, "defaultlanguage"), "1031");
    EXPECT_EQ(reopened->value(*found, "Empty"), "");
    EXPECT_EQ(reopened->value(*found, "Missing"), std::nullopt);
}

TEST_F(RegistryStoreTest, shouldResolvePathsLikeTheRegistry) {
    KeyId key = store_->createPath(RegistryStore::HiveRoot, "A\\B");
    EXPECT_EQ(store_->openKey(RegistryStore::HiveRoot, "A\\B"), key);
    EXPECT_EQ(store_->openKey(RegistryStore::HiveRoot, "A\\B\\"), key);
    EXPECT_EQ(store_->openKey(key, ""), key);
    EXPECT_EQ(store_->openKey(RegistryStore::HiveRoot, "A\\\\B"), std::nullopt);
    EXPECT_EQ(store_->openKey(RegistryStore::HiveRoot, "\\A"), std::nullopt);
    EXPECT_EQ(store_->openKey(RegistryStore::HiveRoot, "A\\C"), std::nullopt);
    EXPECT_THROW(store_->createKey(key, "x\\y"), RegistryStoreError);
    EXPECT_THROW(store_->createKey(key, ""), RegistryStoreError);
}

TEST_F(RegistryStoreTest, shouldListSubkeysByNameAndValuesInWriteOrder) {
    KeyId key = store_->createPath(RegistryStore::HiveRoot, "List");
    for (const char* name : {"beta", "Alpha", "gamma"}) store_->createKey(key, name);
    for (const char* name : {"Zeta", "eta", "Theta"}) store_->setValue(key, name, name);
    store_->setValue(key, "ETA", "again");  // an update keeps its place

    std::vector<std::string> subkeys;
    for (const auto& [id, name] : store_->subkeys(key)) subkeys.push_back(name);
    EXPECT_EQ(subkeys, (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    auto values = store_->values(key);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[1].name, "eta");
    EXPECT_EQ(values[1].data, "again");
}

TEST_F(RegistryStoreTest, shouldDeleteAKeyWithEverythingBelowIt) {
    KeyId bottom = store_->createPath(RegistryStore::HiveRoot, "Top\\Middle\\Bottom");
    store_->setValue(bottom, "V", "1");
    KeyId top = *store_->openKey(RegistryStore::HiveRoot, "Top");
    EXPECT_TRUE(store_->deleteKey(top));
    EXPECT_FALSE(store_->keyExists(top));
    EXPECT_FALSE(store_->keyExists(bottom));
    EXPECT_TRUE(store_->values(bottom).empty());
    EXPECT_THROW(store_->deleteKey(RegistryStore::HiveRoot), RegistryStoreError);
    // A new key never takes the place of a deleted one, so an old handle cannot reach it.
    EXPECT_GT(store_->createPath(RegistryStore::HiveRoot, "Top\\Middle\\Bottom"), bottom);
}

TEST_F(RegistryStoreTest, shouldKeepNothingOfAFailedTransaction) {
    KeyId key = store_->createPath(RegistryStore::HiveRoot, "Tx");
    store_->setValue(key, "Kept", "old");
    EXPECT_THROW(store_->transaction([&] {
        store_->setValue(key, "Kept", "new");
        store_->createPath(key, "Child");
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_EQ(store_->value(key, "Kept"), "old");
    EXPECT_EQ(store_->openKey(key, "Child"), std::nullopt);
}

// Names a .reg file could not carry are refused when they are written, each with its own reason.
TEST_F(RegistryStoreTest, shouldRefuseNamesWithALineBreakOrNulNamingTheReason) {
    KeyId key = store_->createPath(RegistryStore::HiveRoot, "Names");
    const std::vector<std::pair<std::string, std::string>> names = {
        {std::string("a\nb"), "line break"},
        {std::string("a\rb"), "line break"},
        {std::string("a\0b", 3), "NUL character"},
        {std::string("\0", 1), "NUL character"},
    };
    for (const auto& entry : names) {
        const std::string& name = entry.first;  // clang 14 cannot capture a structured binding
        const std::string& reason = entry.second;
        for (const auto& write :
             std::vector<std::function<void()>>{[&] { store_->createKey(key, name); },
                                                [&] { store_->createPath(key, "Ok\\" + name); },
                                                [&] { store_->setValue(key, name, "x"); }}) {
            try {
                write();
                ADD_FAILURE() << "accepted " << printableName(name);
            } catch (const RegistryStoreError& e) {
                std::string message = e.what();
                EXPECT_NE(message.find(reason), std::string::npos) << message;
                EXPECT_NE(message.find(printableName(name)), std::string::npos) << message;
            }
        }
    }
    EXPECT_TRUE(store_->values(key).empty());
    EXPECT_TRUE(store_->subkeys(key).empty());
}

// The registry's own limit; a deeper tree could be made but not deleted again.
TEST_F(RegistryStoreTest, shouldCreateKeysUpTo512LevelsDeepAndDeleteThemAgain) {
    std::string path = "SOFTWARE";
    for (size_t level = 2; level <= RegistryStore::MaxKeyDepth; ++level)
        path += "\\k" + std::to_string(level);
    KeyId deepest = store_->createPath(RegistryStore::HiveRoot, path);
    EXPECT_EQ(store_->keyPath(deepest), path);

    for (const auto& create : std::vector<std::function<void()>>{
             [&] { store_->createKey(deepest, "one-more"); },
             [&] { store_->createPath(RegistryStore::HiveRoot, path + "\\one-more\\two"); }}) {
        try {
            create();
            ADD_FAILURE() << "a key of level 513 was created";
        } catch (const RegistryStoreError& e) {
            EXPECT_NE(std::string(e.what()).find("512"), std::string::npos) << e.what();
        }
    }
    EXPECT_TRUE(store_->subkeys(deepest).empty());

    KeyId top = *store_->openKey(RegistryStore::HiveRoot, "SOFTWARE");
    EXPECT_TRUE(store_->deleteKey(top));
    EXPECT_FALSE(store_->keyExists(deepest));
}

// A store an earlier version left in WAL mode goes back to the rollback journal, with which a
// reader needs no files beside the store.
TEST_F(RegistryStoreTest, shouldSwitchAStoreLeftInWalModeToTheRollbackJournal) {
    KeyId key = store_->createPath(RegistryStore::HiveRoot, "Kept");
    store_->setValue(key, "V", "1");
    store_.reset();
    RegistryStore::reset();
    auto journalMode = [&] {
        sqlite3* db = nullptr;
        sqlite3_open(registry_.path().c_str(), &db);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr);
        std::string mode = sqlite3_step(stmt) == SQLITE_ROW
                               ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))
                               : "";
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return mode;
    };
    EXPECT_EQ(journalMode(), "delete");
    sqlite3* db = nullptr;
    sqlite3_open(registry_.path().c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(journalMode(), "wal");

    auto reopened = RegistryStore::current();
    EXPECT_EQ(journalMode(), "delete");
    EXPECT_EQ(reopened->value(*reopened->openKey(RegistryStore::HiveRoot, "Kept"), "V"), "1");
}

TEST(RegistryLocationTest, shouldFollowTheEnvironmentAndTheXdgConfigFolder) {
    struct Case {
        const char* registry;
        const char* xdg;
        const char* home;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"/tmp/r.sqlite", "/cfg", "/home/u", "/tmp/r.sqlite"},
        {nullptr, "/cfg", "/home/u", "/cfg/quorbel/registry.sqlite"},
        {nullptr, nullptr, "/home/u", "/home/u/.config/quorbel/registry.sqlite"},
        {"", "relative/cfg", "/home/u", "/home/u/.config/quorbel/registry.sqlite"},
    };
    auto set = [](const char* name, const char* value) {
        value ? setenv(name, value, 1) : unsetenv(name);
    };
    std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
    const char* savedXdg = getenv("XDG_CONFIG_HOME");
    std::string xdgCopy = savedXdg ? savedXdg : "";
    for (const Case& c : cases) {
        set("QUORBEL_REGISTRY", c.registry);
        set("XDG_CONFIG_HOME", c.xdg);
        set("HOME", c.home);
        EXPECT_EQ(RegistryStore::locationFromEnvironment(), c.expected);
    }
    unsetenv("QUORBEL_REGISTRY");
    set("XDG_CONFIG_HOME", savedXdg ? xdgCopy.c_str() : nullptr);
    setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
}  // namespace quorbel
