/*
 * Tests the string-resource service: mapping LCIDs to three-letter language codes, naming table
 * files by block, choosing a language from the registry, loading tables from the program folder or
 * the install folder's Bin, falling back to a block's template text, filling placeholders and
 * coping with damaged tables. The service keeps global state. EnableStrings switches it on and
 * forgets loaded tables, SelectStringLanguage picks the language, GetResString loads tables on
 * demand, and ReleaseStrings switches everything off. A table line holds an ID, a tab or '=', and
 * the text.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <random>
#include <string>
#include <vector>

#include "ErrorNumber.h"
#include "TestGuards.h"
#include "automation/AutomationError.h"
#include "services/RegEntry.h"
#include "services/modStringRes.h"

namespace quorbel {
namespace {

// An ASSERT failure here returns only from this helper, not from the calling test.
void writeFile(const std::string& path, const std::string& bytes) {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// The string service over tables in a temporary program folder and install folder, with a
// temporary registry.
class StringsServiceTest : public ::testing::Test {
  protected:
    StringsServiceTest() {
        programDir_ = dir_.filePath("program").toStdString();
        installDir_ = dir_.filePath("install").toStdString();
        QDir().mkpath(QString::fromStdString(programDir_));
        // Tables in the install folder are looked up under its Bin subfolder.
        QDir().mkpath(QString::fromStdString(installDir_ + "/Bin"));
        // Clears any language or tables left by an earlier test before this one points the program
        // folder at its own directory.
        ReleaseStrings();
        SetProgramDirectory(programDir_);
    }
    ~StringsServiceTest() override {
        ReleaseStrings();
        SetProgramDirectory("");
    }

    void givenProgramTable(const std::string& name, const std::string& text) {
        writeFile(programDir_ + "/" + name, text);
    }
    void givenInstallTable(const std::string& name, const std::string& text) {
        writeFile(installDir_ + "/Bin/" + name, text);
    }
    // The Common key holds InstallDirectory and DefaultLanguage, which the service reads.
    void givenCommonValue(const char* name, const std::string& value) {
        RegEntry reg;
        reg.CreateKey("Common");
        reg.SetString(name, value);
    }
    // Strings must be enabled before GetResString returns any text, as the inactive-state test
    // shows.
    void start(int32_t lcid) {
        EnableStrings();
        SelectStringLanguage(lcid);
    }

    test::TemporaryRegistry registry_;
    QTemporaryDir dir_;
    std::string programDir_;
    std::string installDir_;
};

TEST(StringsLanguageCodeTest, shouldMapEveryListedLcidAndFallBackToEnglish) {
    const std::vector<std::pair<int32_t, const char*>> cases = {
        {1028, "CHT"}, {1030, "DAN"}, {1031, "DEU"}, {1034, "ESP"}, {1036, "FRA"}, {1040, "ITA"},
        {1041, "JPN"}, {1042, "KOR"}, {1043, "NLD"}, {1044, "NOR"}, {1046, "PTB"}, {1053, "SVE"},
        {2052, "CHS"}, {2055, "DES"}, {2057, "ENG"}, {2058, "ESM"}, {2060, "FRB"}, {2064, "ITS"},
        {2067, "NLB"}, {2068, "NON"}, {2070, "PTG"}, {3079, "DEA"}, {3081, "ENA"}, {3082, "ESN"},
        {3084, "FRC"}, {4105, "ENC"}, {4108, "FRS"}, {5129, "ENZ"}, {6153, "ENI"}, {-1, "PIG"},
        {1033, "ENU"}, {9999, "ENU"}, {0, "ENU"},    {-2, "ENU"},   {1029, "ENU"},
    };
    // Unlisted values fall back to "ENU", including 0, -2 and 1029; -1 is the only negative value
    // with its own code.
    for (const auto& [lcid, code] : cases)
        EXPECT_EQ(GetLanguageCode(lcid), code) << "LCID " << lcid;
}

// The ID is rounded down to its thousand and padded to at least five digits: 7123 gives 07000, 5
// gives 00000, and 1234567 keeps all seven digits as 1234000.
TEST(StringsLibraryKeyTest, shouldNameTheTableByLanguageAndZeroPaddedBlock) {
    EXPECT_EQ(StringLibraryKey("DEU", 121068), "/DEU121000.str");
    EXPECT_EQ(StringLibraryKey("ENU", 110000), "/ENU110000.str");
    EXPECT_EQ(StringLibraryKey("ENU", 5), "/ENU00000.str");
    EXPECT_EQ(StringLibraryKey("PIG", 7123), "/PIG07000.str");
    EXPECT_EQ(StringLibraryKey("ENU", 1234567), "/ENU1234000.str");
}

TEST_F(StringsServiceTest, shouldReadDefaultLanguageForLcidZeroAndWriteItBack) {
    // The Common key must exist, or lcid 0 raises OpenFailed as the next test shows; setting
    // InstallDirectory creates it without a DefaultLanguage.
    givenCommonValue("InstallDirectory", installDir_);
    int32_t lcid = 0;
    EXPECT_TRUE(SelectStringLanguage(lcid));
    // With no DefaultLanguage, lcid 0 becomes 1033 and is written back through the reference.
    EXPECT_EQ(lcid, 1033);
    EXPECT_EQ(CurrentStringLanguage(), "ENU");

    givenCommonValue("DefaultLanguage", "1031");
    lcid = 0;
    EXPECT_TRUE(SelectStringLanguage(lcid));
    EXPECT_EQ(lcid, 1031);
    EXPECT_EQ(CurrentStringLanguage(), "DEU");

    lcid = -1;
    EXPECT_TRUE(SelectStringLanguage(lcid));
    // -1 is kept as it is, not replaced by the default.
    EXPECT_EQ(lcid, -1);
    EXPECT_EQ(CurrentStringLanguage(), "PIG");
}

TEST_F(StringsServiceTest, shouldRaiseRegistryAndConversionErrorsForLcidZero) {
    int32_t lcid = 0;
    // With no Common key at all, the registry error is raised; a DefaultLanguage that is not a
    // number raises TypeMismatch instead.
    EXPECT_EQ(test::ErrorNumberOf([&] { SelectStringLanguage(lcid); }), regerr::OpenFailed);
    givenCommonValue("DefaultLanguage", "German");
    lcid = 0;
    EXPECT_EQ(test::ErrorNumberOf([&] { SelectStringLanguage(lcid); }), err::TypeMismatch);
}

TEST_F(StringsServiceTest, shouldLoadTableFromProgramFolderElseFromInstallBin) {
    givenCommonValue("InstallDirectory", installDir_);
    givenProgramTable("DEU121000.str", "121068\tProgrammordner\n");
    givenInstallTable("DEU121000.str", "121068\tInstallationsordner\n");
    givenInstallTable("DEU117000.str", "117001\tPunkt konstruieren\n");
    start(1031);

    // Block 121000 exists in both places and the program folder's copy wins; block 117000 exists
    // only under install Bin.
    EXPECT_EQ(GetResString(121068), "Programmordner");
    EXPECT_EQ(GetResString(117001), "Punkt konstruieren");
    // Tables are listed in the order they were loaded.
    EXPECT_EQ(LoadedStringLibraries(),
              (std::vector<std::string>{"/DEU121000.str", "/DEU117000.str"}));
}

TEST_F(StringsServiceTest, shouldReportMissingTableAndRetryOnNextRequest) {
    givenCommonValue("InstallDirectory", installDir_);
    start(1031);
    EXPECT_EQ(GetResString(121068), "Error: Resource File Not Found");
    // A table that was not found is not recorded, so the next request looks for the file again and
    // finds the one written below.
    EXPECT_TRUE(LoadedStringLibraries().empty());

    givenInstallTable("DEU121000.str", "121068=Senden fehlgeschlagen\n");
    EXPECT_EQ(GetResString(121068), "Senden fehlgeschlagen");
}

TEST_F(StringsServiceTest, shouldRaiseMissingCommonKeyWithoutRecursing) {
    // No table anywhere and no "Common" key: the registry error is raised, and its own
    // description, which needs a text of block 110000, does not come back for the folder.
    start(1033);
    try {
        GetResString(110004);
        FAIL() << "expected the registry error";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), regerr::OpenFailed);
        // The description is the error text itself, because the table for block 110000 could not
        // be found either.
        EXPECT_EQ(e.description(), "Error: Resource File Not Found");
    }
    EXPECT_TRUE(LoadedStringLibraries().empty());
}

TEST_F(StringsServiceTest, shouldFallBackToBlockTemplateForMissingIds) {
    givenProgramTable("ENU121000.str", "121000\tMissing text %0%\n121001\tReport\n");
    givenProgramTable("ENU117000.str", "117001\tConstruct Point\n");
    start(1033);

    EXPECT_EQ(GetResString(121068), "Missing text 121068");
    // Asking for the template's own ID returns it as written, without substitution.
    EXPECT_EQ(GetResString(121000), "Missing text %0%");
    // Neither the ID nor its block's template: the error text.
    EXPECT_EQ(GetResString(117002), "Error: Resource File Not Found");
    // Block 117000 has no template line, so its own ID gives the error text.
    EXPECT_EQ(GetResString(117000), "Error: Resource File Not Found");
}

TEST_F(StringsServiceTest, shouldGiveEmptyTextsWhileInactive) {
    givenProgramTable("ENU110000.str", "110004\tOK\n");
    // Before start, even an ID with a table gives "", and so does the formatted call.
    EXPECT_EQ(GetResString(110004), "");
    EXPECT_EQ(GetResStringFormatted(110004, {Variant("x")}), "");

    start(1033);
    EXPECT_EQ(GetResString(110004), "OK");

    ReleaseStrings();
    EXPECT_EQ(GetResString(110004), "");
    // After ReleaseStrings every ID gives "", including one no table has.
    EXPECT_EQ(GetResString(999999), "");
    EXPECT_EQ(CurrentStringLanguage(), "");
}

TEST_F(StringsServiceTest, shouldKeepTablesForSameLanguageAndDropThemForAnother) {
    const std::string path = programDir_ + "/DEU110000.str";
    givenProgramTable("DEU110000.str", "110004\tOK\n110005\tAbbrechen\n");
    givenProgramTable("ENU110000.str", "110005\tCancel\n");
    start(1031);
    EXPECT_EQ(GetResString(110005), "Abbrechen");

    // A second agent of the same language keeps the loaded table: a changed file is not read.
    writeFile(path, "110005\tGeändert\n");
    int32_t lcid = 1031;
    SelectStringLanguage(lcid);
    EXPECT_EQ(LoadedStringLibraries(), std::vector<std::string>{"/DEU110000.str"});
    EXPECT_EQ(GetResString(110005), "Abbrechen");

    lcid = 1033;
    SelectStringLanguage(lcid);
    // Switching to another language drops the loaded tables.
    EXPECT_TRUE(LoadedStringLibraries().empty());
    EXPECT_EQ(GetResString(110005), "Cancel");

    // EnableStrings forgets the tables too, so the changed file is read now.
    lcid = 1031;
    SelectStringLanguage(lcid);
    EnableStrings();
    EXPECT_EQ(GetResString(110005), "Geändert");
}

TEST_F(StringsServiceTest, shouldSubstitutePlaceholdersInOrderOnTheSubstitutedText) {
    givenProgramTable("ENU121000.str",
                      "121058\tName \"%0%\" used before (%1%).\n"
                      "121059\t%0%-%1%-%2%\n"
                      "121060\t%0% and %0% but %10%\n");
    start(1033);

    // Only the given argument is filled in; %1% stays in the text.
    EXPECT_EQ(GetResStringFormatted(121058, {Variant("P1")}), "Name \"P1\" used before (%1%).");
    // arg0 brings %1%, which arg1 then fills; arg2 brings %0%, which is not visited again.
    EXPECT_EQ(GetResStringFormatted(121059, {Variant("%1%"), Variant("b"), Variant("%0%")}),
              "b-b-%0%");
    // Omitted and unconvertible arguments leave their placeholders; numbers become text.
    EXPECT_EQ(GetResStringFormatted(121059, {Variant::missing(), Variant::null(), Variant(2.5)}),
              "%0%-%1%-2.5");
    // Every %0% is replaced, but %10% is left alone, since only one argument was given.
    EXPECT_EQ(GetResStringFormatted(121060, {Variant(int16_t(7))}), "7 and 7 but %10%");
}

TEST_F(StringsServiceTest, shouldReturnMultiByteTextsWhole) {
    // The bytes are stored and compared as they are; the test only checks that no multi-byte
    // sequence is cut.
    givenProgramTable("JPN110000.str", "110004\t\xE7\xA2\xBA\xE8\xAA\x8D\n110008\tヘルプ (F1)\n");
    start(1041);
    EXPECT_EQ(GetResString(110004), "\xE7\xA2\xBA\xE8\xAA\x8D");
    EXPECT_EQ(GetResString(110008), "ヘルプ (F1)");
}

TEST_F(StringsServiceTest, shouldUseFallbackTextsForDamagedTables) {
    givenProgramTable("ENU110000.str",
                      "110000\tMissing %0%\n"
                      "110004 OK\n"               // no separator
                      "110005\tbad \\q escape\n"  // unknown escape
                      "110006\t\xC3\x28\n"        // not UTF-8
                      "110007\tNo\n");
    start(1033);
    // Each damaged line is skipped, so its ID falls back to the block template "Missing %0%".
    EXPECT_EQ(GetResString(110004), "Missing 110004");
    EXPECT_EQ(GetResString(110005), "Missing 110005");
    EXPECT_EQ(GetResString(110006), "Missing 110006");
    // 110007 comes after the damaged lines and is still read, so damage does not stop the rest of
    // the file from loading.
    EXPECT_EQ(GetResString(110007), "No");
}

TEST_F(StringsServiceTest, shouldSurviveTablesOfRandomBytes) {
    // A fixed seed makes every round repeatable.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 4000);
    // Odd rounds are raw bytes, even rounds bytes that look like table lines.
    const char tableLike[] = "0123456789\t=\\n%\r\n";
    for (int round = 0; round < 30; ++round) {
        std::string bytes;
        int n = length(random);
        for (int i = 0; i < n; ++i)
            bytes += round % 2 ? static_cast<char>(byte(random)) : tableLike[byte(random) % 17];
        // A good line ahead of the damage keeps its text.
        givenProgramTable("ENU110000.str", "110004\tOK\n" + bytes);
        start(1033);
        EXPECT_EQ(GetResString(110004), "OK") << "round " << round;
        // The damage defines none of these: each reads as a text the table does not have.
        for (int32_t id : {110000, 110042, 110999}) {
            // Random bytes that happened to contain one of these IDs could define it; this check
            // makes that assumption explicit.
            ASSERT_EQ(bytes.find(std::to_string(id)), std::string::npos) << "round " << round;
            EXPECT_EQ(GetResString(id), ResourceFileNotFound) << "round " << round << " " << id;
        }
        // Clears the loaded table before the next round writes a new file.
        ReleaseStrings();
    }
}

}  // namespace
}  // namespace quorbel
