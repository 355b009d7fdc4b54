/*
 * Checks RegEntry over its SQLite-backed store. It covers how key paths are normalised and
 * matched, which errors are raised with which numbers, sources and descriptions, and how strings
 * and booleans are read and written. It also covers how values are listed in a two-dimensional
 * array and how a damaged, foreign or read-only store is reported without being changed. Each test
 * gets a temporary store from the fixture, and keys are given relative to a default root that also
 * appears in error messages.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <string>
#include <vector>

#include "TestGuards.h"
#include "automation/AutomationError.h"
#include "services/RegEntry.h"
#include "services/modStringRes.h"

namespace quorbel {
namespace {

class RegEntryTest : public ::testing::Test {
  protected:
    // A key with one value, written through a separate object as another caller would.
    void givenValue(const char* key, const char* name, const char* value) {
        RegEntry writer;
        writer.CreateKey(key);
        // The writer goes out of scope at once, so the test's own RegEntry must find the value in
        // the store.
        writer.SetString(name, value);
    }

    test::TemporaryRegistry registry_;
};

// The bytes of an SQLite database that some other program made.
QByteArray foreignDatabase(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('mine')", nullptr,
                 nullptr, nullptr);
    sqlite3_close(db);
    QFile file(QString::fromStdString(path));
    file.open(QIODevice::ReadOnly);
    // The connection is closed above, so these are the bytes of the finished file.
    return file.readAll();
}

// Returns the AutomationError the call throws. When none is thrown it records a failure and
// returns an empty error, whose number 0 then fails the caller's checks as well.
AutomationError expectError(const std::function<void()>& call) {
    try {
        call();
    } catch (const AutomationError& e) {
        return e;
    }
    ADD_FAILURE() << "no error raised";
    return AutomationError(0, "", "");
}

// Open ignores blanks around the path, any number of trailing backslashes and letter case, and
// value names also match regardless of case.
TEST_F(RegEntryTest, shouldOpenTheSameKeyWhateverBlanksAndTrailingBackslashes) {
    givenValue("Common", "DefaultLanguage", "1031");
    for (const char* spelling : {"Common", "Common\\", "Common\\\\\\", "  Common  ", "COMMON"}) {
        RegEntry reg;
        reg.OpenKey(spelling);
        EXPECT_EQ(reg.GetString("defaultlanguage"), "1031") << spelling;
    }
}

// Unlike OpenKey, TestKey takes the path as given, so a leading blank makes it false. It opens
// nothing, so the key opened before stays current.
TEST_F(RegEntryTest, shouldTestKeysWithoutTrimmingOrTouchingTheCurrentKey) {
    givenValue("Common", "A", "1");
    RegEntry reg;
    reg.OpenKey("Common");
    EXPECT_TRUE(reg.TestKey("Common"));
    EXPECT_FALSE(reg.TestKey(" Common"));
    EXPECT_FALSE(reg.TestKey("Common\\ISData"));
    EXPECT_EQ(reg.GetString("A"), "1");
}

// The description holds the full path, the default root joined to the requested key.
TEST_F(RegEntryTest, shouldRaise5001NamingThePathWhenTheKeyIsMissing) {
    RegEntry reg;
    AutomationError e = expectError([&] { reg.OpenKey("Missing\\Key"); });
    EXPECT_EQ(e.number(), 5001);
    EXPECT_EQ(e.source(), "RegEntry.OpenInternal");
    EXPECT_NE(e.description().find("SOFTWARE\\Zandrell\\Missing\\Key"), std::string::npos)
        << e.description();
    // The failed open leaves no key open: writes are ignored, reads are empty.
    reg.SetString("X", "1");
    EXPECT_EQ(reg.GetString("X"), "");
}

// Every missing level is created and the deepest becomes the current key; levels also match
// regardless of case.
TEST_F(RegEntryTest, shouldCreateEveryMissingLevelAndKeepTheDeepestOpen) {
    RegEntry reg;
    reg.CreateKey("One\\Two\\Three");
    reg.SetString("Deep", "yes");
    EXPECT_TRUE(reg.TestKey("One"));
    EXPECT_TRUE(reg.TestKey("One\\Two"));
    RegEntry reader;
    reader.OpenKey("One\\Two\\Three");
    EXPECT_EQ(reader.GetString("Deep"), "yes");
    // Creating an existing key opens it.
    reg.CreateKey("one\\two");
    EXPECT_TRUE(reg.TestKey("One\\Two\\Three"));
}

// The German selection lives only inside the lambda, so the second error, raised after it ends, is
// described in English.
TEST_F(RegEntryTest, shouldDescribeErrorsInTheSelectedLanguage) {
    SetProgramDirectory("");
    RegEntry reg;
    const AutomationError e = [&] {
        StringLanguage german(1031);
        return expectError([&] { reg.OpenKey("Missing"); });
    }();
    EXPECT_EQ(e.description(),
              "Der Registrierungsschlüssel „SOFTWARE\\Zandrell\\Missing“ kann nicht "
              "geöffnet oder angelegt werden.");
    // With the string service inactive the description is the English text, never empty.
    EXPECT_EQ(expectError([&] { reg.OpenKey("Missing"); }).description(),
              "The registry key \"SOFTWARE\\Zandrell\\Missing\" cannot be opened or created.");
}

// A 300-character level cannot be created, and the description names it. When it is the first
// level, the later "Ok" is absent from the text, so creation stops at the level that fails.
TEST_F(RegEntryTest, shouldRaise5000NamingTheLevelThatCannotBeCreated) {
    std::string tooLong(300, 'k');
    RegEntry reg;
    AutomationError last = expectError([&] { reg.CreateKey("Ok\\" + tooLong); });
    EXPECT_EQ(last.number(), 5000);
    EXPECT_EQ(last.source(), "RegEntry.CreateInternal");
    EXPECT_NE(last.description().find(tooLong), std::string::npos);

    AutomationError middle = expectError([&] { reg.CreateKey(tooLong + "\\Ok"); });
    EXPECT_EQ(middle.number(), 5000);
    EXPECT_NE(middle.description().find(tooLong), std::string::npos);
    EXPECT_EQ(middle.description().find("Ok"), std::string::npos) << middle.description();
}

// Only an empty value, "0", and "no" or "false" in either case read as false. Every other text is
// true, even " 0" with its blank. SetBoolean writes the words true and false.
TEST_F(RegEntryTest, shouldReadBooleansLikeTheSystem) {
    const std::vector<std::pair<const char*, bool>> cases = {
        {"", false},      {"0", false},     {"no", false},  {"No", false},
        {"false", false}, {"FALSE", false}, {"true", true}, {"1", true},
        {"yes", true},    {"-1", true},     {"x", true},    {" 0", true}};
    RegEntry reg;
    reg.CreateKey("Flags");
    for (const auto& [text, expected] : cases) {
        reg.SetString("Flag", text);
        EXPECT_EQ(reg.GetBoolean("Flag"), expected) << '"' << text << '"';
    }
    reg.SetBoolean("Flag", true);
    EXPECT_EQ(reg.GetString("Flag"), "true");
    reg.SetBoolean("Flag", false);
    EXPECT_EQ(reg.GetString("Flag"), "false");
}

// Writing an empty string removes the value: it reads as empty and false and is no longer listed.
TEST_F(RegEntryTest, shouldDeleteAValueWrittenEmpty) {
    RegEntry reg;
    reg.CreateKey("Common");
    reg.SetString("Touch", "true");
    reg.SetString("Touch", "");
    EXPECT_EQ(reg.GetString("Touch"), "");
    EXPECT_FALSE(reg.GetBoolean("Touch"));
    std::shared_ptr<VariantArray> rows;
    EXPECT_EQ(reg.QueryValues(rows), 0);
}

// Lengths 128 and 254 come back and are listed, while 255 and 400 read as empty and are not
// counted, alike for one-, two- and three-byte characters.
TEST_F(RegEntryTest, shouldReadValuesOf255CharactersAndMoreAsEmpty) {
    RegEntry reg;
    reg.CreateKey("Long");
    // The limit counts characters, as the one-byte-per-character buffer of the original did:
    // two-byte letters (ä) and three-byte signs (€) count once each.
    const std::vector<std::pair<std::string, size_t>> units = {
        {"v", 1}, {"\xC3\xA4", 2}, {"\xE2\x82\xAC", 3}};
    for (const auto& [unit, bytes] : units) {
        for (size_t length : {128u, 254u, 255u, 400u}) {
            std::string text;
            for (size_t i = 0; i < length; ++i) text += unit;
            reg.SetString("Text", text);
            EXPECT_EQ(reg.GetString("Text"), length < 255 ? text : "") << length << "x" << bytes;
            std::shared_ptr<VariantArray> rows;
            EXPECT_EQ(reg.QueryValues(rows), length < 255 ? 1 : 0) << length << "x" << bytes;
        }
    }
}

// The first index selects name (0) or value (1) and runs up to 2. The second index runs over the
// values plus one more row, which is all empty. Values are listed in the order written.
TEST_F(RegEntryTest, shouldListValuesInRowsWithOneEmptyRowAtTheEnd) {
    RegEntry reg;
    reg.CreateKey("Report");
    reg.SetString("First", "1");
    reg.SetString("Second", "two");
    reg.SetString("Third", "3.5");
    std::shared_ptr<VariantArray> rows;
    ASSERT_EQ(reg.QueryValues(rows), 3);
    EXPECT_EQ(rows->lowerBound(1), 0);
    EXPECT_EQ(rows->upperBound(1), 2);
    EXPECT_EQ(rows->lowerBound(2), 0);
    EXPECT_EQ(rows->upperBound(2), 3);
    EXPECT_EQ((*rows)(0, 0).toString(), "First");
    EXPECT_EQ((*rows)(1, 1).toString(), "two");
    EXPECT_EQ((*rows)(0, 2).toString(), "Third");
    EXPECT_EQ((*rows)(1, 2).toString(), "3.5");
    for (int i = 0; i <= 2; ++i) EXPECT_TRUE((*rows)(i, 3).isEmpty());
    // The listing ends at the first value too long for the buffer.
    reg.SetString("Second", std::string(300, 'x'));
    // Only First comes before the long value, so the count is 1.
    EXPECT_EQ(reg.QueryValues(rows), 1);
}

// A second write whose name differs only in case, non-ASCII letters included, replaces the value
// but keeps the name as first written. The key is likewise found under a differently cased
// spelling.
TEST_F(RegEntryTest, shouldMatchNamesIgnoringCaseAndKeepTheFirstSpelling) {
    RegEntry reg;
    reg.CreateKey("Änderung");
    reg.SetString("Größe", "1");
    reg.SetString("GRÖßE", "2");
    RegEntry other;
    other.OpenKey("äNDERUNG");
    std::shared_ptr<VariantArray> rows;
    ASSERT_EQ(other.QueryValues(rows), 1);
    EXPECT_EQ((*rows)(0, 0).toString(), "Größe");
    EXPECT_EQ((*rows)(1, 0).toString(), "2");
}

// Without an open key, reads give empty and false, and writes and deletes do nothing and raise
// nothing. QueryValues returns 0 and still fills the array with only the single empty row.
TEST_F(RegEntryTest, shouldDoNothingWithoutAnOpenKey) {
    RegEntry reg;
    EXPECT_EQ(reg.DefaultRoot(), "SOFTWARE\\Zandrell");
    EXPECT_EQ(reg.GetString("A"), "");
    EXPECT_FALSE(reg.GetBoolean("A"));
    reg.SetString("A", "1");
    reg.DeleteValue("A");
    std::shared_ptr<VariantArray> rows;
    EXPECT_EQ(reg.QueryValues(rows), 0);
    EXPECT_EQ(rows->upperBound(1), 2);
    EXPECT_EQ(rows->upperBound(2), 0);
}

// The root belongs to the object: a second RegEntry under the default root does not see the key
// until it is given the same root.
TEST_F(RegEntryTest, shouldWorkBelowAnotherRoot) {
    RegEntry reg;
    reg.SetDefaultRoot("SOFTWARE\\Other");
    reg.CreateKey("Common");
    reg.SetString("A", "1");
    RegEntry vendor;
    EXPECT_FALSE(vendor.TestKey("Common"));
    vendor.SetDefaultRoot("SOFTWARE\\Other");
    EXPECT_TRUE(vendor.TestKey("Common"));
}

// The key is removed through the store behind the open RegEntry. The next write raises 5002 naming
// the value, while reads give empty and deletes are ignored.
TEST_F(RegEntryTest, shouldRaise5002WhenTheOpenKeyWasDeletedMeanwhile) {
    RegEntry reg;
    reg.CreateKey("Gone");
    reg.SetString("A", "1");
    auto store = RegistryStore::current();
    store->deleteKey(*store->openKey(RegistryStore::HiveRoot, "SOFTWARE\\Zandrell\\Gone"));
    AutomationError e = expectError([&] { reg.SetString("Name", "1"); });
    EXPECT_EQ(e.number(), 5002);
    EXPECT_EQ(e.source(), "RegEntry.SetValue");
    EXPECT_NE(e.description().find("Name"), std::string::npos);
    EXPECT_EQ(reg.GetString("A"), "");
    reg.DeleteValue("A");  // ignored
}

// A damaged file or another program's database is reported through the registry errors and
// left exactly as it was: nothing is "repaired" away.
TEST_F(RegEntryTest, shouldReportAnUnusableStoreAndLeaveItUntouched) {
    const std::vector<std::pair<const char*, QByteArray>> damages = {
        {"garbage", QByteArray("this is not a database, just text\n").repeated(200)},
        {"truncated header", QByteArray("SQLite format 3\0", 16) + QByteArray(100, '\xff')},
        {"another program's database", foreignDatabase(registry_.filePath("foreign.sqlite"))},
    };
    for (const auto& [what, bytes] : damages) {
        // Drops any open connection so the next access opens the damaged file anew.
        RegistryStore::reset();
        QFile file(QString::fromStdString(registry_.path()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();

        RegEntry reg;
        // Each path reports the damage its own way: open raises 5001, create raises 5000, test
        // returns false, and the store itself throws.
        EXPECT_EQ(expectError([&] { reg.OpenKey("Common"); }).number(), 5001) << what;
        EXPECT_EQ(expectError([&] { reg.CreateKey("Common"); }).number(), 5000) << what;
        EXPECT_FALSE(reg.TestKey("Common")) << what;
        EXPECT_THROW(RegistryStore::current(), RegistryStoreError) << what;

        // Reading the bytes back shows nothing was repaired, reset or rewritten.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), bytes) << what;
        file.close();
    }
}

// The store path is taken from QUORBEL_REGISTRY at each access, not when the object is made. The
// same RegEntry finds nothing in the empty store, then finds the value once the variable points
// back.
TEST_F(RegEntryTest, shouldFollowTheStoreNamedByTheEnvironment) {
    givenValue("Common", "Where", "first");
    QTemporaryDir other;
    setenv("QUORBEL_REGISTRY", other.filePath("registry.sqlite").toUtf8().constData(), 1);
    RegEntry reg;
    EXPECT_FALSE(reg.TestKey("Common"));
    setenv("QUORBEL_REGISTRY", registry_.path().c_str(), 1);
    reg.OpenKey("Common");
    EXPECT_EQ(reg.GetString("Where"), "first");
}

// Keys are opened for writing, so a user who may only read the store gets the open errors, as
// without write rights to the registry; the store's own reads still work for that user, and
// the reader leaves nothing behind that would stop the owner.
TEST_F(RegEntryTest, shouldRefuseKeysToAUserWhoMayOnlyReadTheStore) {
    if (geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    givenValue("Common", "DefaultLanguage", "1031");
    QString folder = QFileInfo(QString::fromStdString(registry_.path())).absolutePath();
    // Lets other users reach the store's folder.
    chmod(folder.toLocal8Bit().constData(), 0755);
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);

    // The child reports each failed check as a bit of its exit status.
    RegistryStore::reset();
    // Forking after the reset leaves the child no connection inherited from the parent.
    pid_t child = fork();
    if (child == 0) {
        // The group is changed first, because after setuid the process may no longer change it;
        // exit code 64 marks a failed switch.
        if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
            _exit(64);
        int failed = 0;
        RegEntry reg;
        // Gives the thrown error number, or 0 when the call succeeds.
        auto number = [](const std::function<void()>& call) {
            try {
                call();
            } catch (const AutomationError& e) {
                return e.number();
            }
            return 0;
        };
        failed |= number([&] { reg.OpenKey("Common"); }) == 5001 ? 0 : 1;
        failed |= number([&] { reg.CreateKey("Common"); }) == 5000 ? 0 : 2;
        failed |= reg.TestKey("Common") ? 4 : 0;
        try {
            auto store = RegistryStore::current();
            auto key = store->openKey(RegistryStore::HiveRoot, "SOFTWARE\\Zandrell\\Common");
            // Reading through the store directly must still work for this user.
            failed |= key && store->value(*key, "DefaultLanguage") == "1031" ? 0 : 8;
        } catch (const RegistryStoreError&) {
            failed |= 16;
        }
        // _exit skips atexit handlers and static destructors, so the child ends without running
        // the test framework's exit handling, which belongs to the parent.
        _exit(failed);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "bits: 1 OpenKey not 5001, 2 CreateKey not 5000, 4 TestKey true, 8 value not read, "
           "16 store not opened, 64 no user switch";
    // Hidden files are listed too, so a journal or lock file left by the child would show up here.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"registry.sqlite"});

    // The owner can still open and write, so the reader left nothing behind that blocks writes.
    RegEntry owner;
    owner.OpenKey("Common");
    owner.SetString("DefaultLanguage", "1033");
    EXPECT_EQ(owner.GetString("DefaultLanguage"), "1033");
}

}  // namespace
}  // namespace quorbel
