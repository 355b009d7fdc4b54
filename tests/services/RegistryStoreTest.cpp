/*
 * Checks RegistryStore directly against a temporary database: values surviving a reopen, how paths
 * resolve, listing order, recursive deletion, transaction rollback, and how
 * locationFromEnvironment picks the database file. Keys are handled as KeyId numbers, and every
 * path starts from HiveRoot. openKey returns an optional KeyId and value returns an optional
 * string, so nullopt stands for an absent key or value. Each fixture test gets its own fresh file
 * from TemporaryRegistry.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "TestGuards.h"
#include "services/RegistryStore.h"

namespace quorbel {
namespace {

using KeyId = RegistryStore::KeyId;

class RegistryStoreTest : public ::testing::Test {
  protected:
    test::TemporaryRegistry registry_;
    // Declared after registry_ and so initialised after it, which means current() already sees the
    // temporary file.
    std::shared_ptr<RegistryStore> store_ = RegistryStore::current();
};

TEST_F(RegistryStoreTest, shouldKeepWritesAcrossReopening) {
    KeyId key = store_->createPath(RegistryStore::HiveRoot, "SOFTWARE\\Zandrell\\Common");
    store_->setValue(key, "DefaultLanguage", "1031");
    store_->setValue(key, "Empty", "");
    store_.reset();
    // Dropping both the test's pointer and the store's own instance makes current() open the file
    // again, so the values below are read back from disk.
    RegistryStore::reset();

    auto reopened = RegistryStore::current();
    // Key and value names are matched regardless of letter case.
    auto found = reopened->openKey(RegistryStore::HiveRoot, "software\\ZANDRELL\\common");
    ASSERT_TRUE(found);
    EXPECT_EQ(reopened->value(*found, "defaultlanguage"), "1031");
    // An empty value is stored and read back as "", unlike a missing one, which gives nullopt.
    EXPECT_EQ(reopened->value(*found, "Empty"), "");
    EXPECT_EQ(reopened->value(*found, "Missing"), std::nullopt);
}

TEST_F(RegistryStoreTest, shouldResolvePathsLikeTheRegistry) {
    KeyId key = store_->createPath(RegistryStore::HiveRoot, "A\\B");
    EXPECT_EQ(store_->openKey(RegistryStore::HiveRoot, "A\\B"), key);
    // A trailing backslash is accepted, while a doubled or leading backslash (an empty segment)
    // finds nothing. createKey takes only a single non-empty name and throws for a separator or an
    // empty string.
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
    // "ETA" matches the existing "eta" regardless of case, so the data changes but the stored name
    // and its second place stay.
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
    // Deleting Top also removes Middle, Bottom and Bottom's value.
    EXPECT_TRUE(store_->deleteKey(top));
    EXPECT_FALSE(store_->keyExists(top));
    EXPECT_FALSE(store_->keyExists(bottom));
    EXPECT_TRUE(store_->values(bottom).empty());
    // The root itself cannot be deleted.
    EXPECT_THROW(store_->deleteKey(RegistryStore::HiveRoot), RegistryStoreError);
    // A new key never takes the place of a deleted one, so an old handle cannot reach it.
    EXPECT_GT(store_->createPath(RegistryStore::HiveRoot, "Top\\Middle\\Bottom"), bottom);
}

TEST_F(RegistryStoreTest, shouldKeepNothingOfAFailedTransaction) {
    KeyId key = store_->createPath(RegistryStore::HiveRoot, "Tx");
    store_->setValue(key, "Kept", "old");
    // The exception comes out of transaction unchanged, after both the value update and the new
    // child key have been rolled back.
    EXPECT_THROW(store_->transaction([&] {
        store_->setValue(key, "Kept", "new");
        store_->createPath(key, "Child");
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_EQ(store_->value(key, "Kept"), "old");
    EXPECT_EQ(store_->openKey(key, "Child"), std::nullopt);
}

TEST(RegistryLocationTest, shouldFollowTheEnvironmentAndTheXdgConfigFolder) {
    struct Case {
        const char* registry;
        const char* xdg;
        const char* home;
        std::string expected;
    };
    // A non-empty QUORBEL_REGISTRY wins; otherwise XDG_CONFIG_HOME plus
    // "/quorbel/registry.sqlite"; otherwise HOME plus "/.config/quorbel/registry.sqlite". The last
    // case shows that an empty QUORBEL_REGISTRY and a relative XDG_CONFIG_HOME are both passed
    // over.
    const std::vector<Case> cases = {
        {"/tmp/r.sqlite", "/cfg", "/home/u", "/tmp/r.sqlite"},
        {nullptr, "/cfg", "/home/u", "/cfg/quorbel/registry.sqlite"},
        {nullptr, nullptr, "/home/u", "/home/u/.config/quorbel/registry.sqlite"},
        {"", "relative/cfg", "/home/u", "/home/u/.config/quorbel/registry.sqlite"},
    };
    auto set = [](const char* name, const char* value) {
        value ? setenv(name, value, 1) : unsetenv(name);
    };
    // The saved values are copied into strings because setenv may invalidate the pointers getenv
    // returned.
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
