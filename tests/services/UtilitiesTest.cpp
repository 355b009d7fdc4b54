/*
 * Checks the utility helpers for Variant-to-boolean conversion, locale-aware decimal separators,
 * text replacement, Windows and POSIX paths, file lookup with wildcards, and the install and bin
 * directories read from the registry. Locale tests run under a test::ProcessLocale guard, and
 * registry tests under a test::TemporaryRegistry, so each case sees only the locale or keys it
 * sets itself. Each test is a table of cases traced through one call.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "ProcessLocale.h"
#include "TestGuards.h"
#include "automation/AutomationError.h"
#include "services/RegEntry.h"
#include "services/modUtilities.h"

namespace quorbel {
namespace {

// Null, empty, nothing, non-numeric text and an array all give false rather than an error. Nonzero
// numbers give true, "True" converts by name, and " 2 " shows surrounding spaces are ignored.
TEST(UtilitiesTest, shouldConvertToBooleanAndGiveFalseForWhatDoesNotConvert) {
    const std::vector<std::pair<Variant, bool>> cases = {
        {Variant::null(), false},
        {Variant("abc"), false},
        {Variant(""), false},
        {Variant(), false},
        {Variant::nothing(), false},
        {Variant(int16_t(-1)), true},
        {Variant("True"), true},
        {Variant("false"), false},
        {Variant(0.0), false},
        {Variant(" 2 "), true},
        {Variant(VariantArray::fromList({1})), false},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(ToBoolean(value), expected) << varTypeName(value.type());
}

TEST(UtilitiesTest, shouldReplaceTheLocalesFirstDecimalSeparatorByAPoint) {
    {
        // The braces end the German guard's lifetime before the English guard is made.
        test::ProcessLocale german("de_DE");
        EXPECT_EQ(ToPointDecimal("1,5"), "1.5");
        // Only the first comma is replaced: "-1,25,3" becomes "-1.25,3".
        EXPECT_EQ(ToPointDecimal("-1,25,3"), "-1.25,3");
        EXPECT_EQ(ToPointDecimal("7"), "7");
    }
    test::ProcessLocale english("en_US");
    // Under en_US the separator is already a point, so commas stay as typed.
    EXPECT_EQ(ToPointDecimal("1,5"), "1,5");
    EXPECT_EQ(ToPointDecimal("1.5"), "1.5");
}

// Locales whose minus sign carries a direction mark (Hebrew, Arabic, Persian) or whose digits
// are not Latin (Arabic, Persian): the separator is the locale's own, never a digit.
TEST(UtilitiesTest, shouldTakeTheLocalesOwnDecimalSeparator) {
    struct Case {
        const char* locale;
        const char* separator;
        const char* typed;  // 12.5 typed with Latin digits and the locale's separator
    };
    // he_IL keeps the point despite its marked minus sign; ar_EG and fa_IR use U+066B, the Arabic
    // decimal separator, typed here between Latin digits.
    const std::vector<Case> cases = {
        {"en_US", ".", "-12.5"},           {"de_DE", ",", "-12,5"},
        {"he_IL", ".", "-12.5"},           {"ar_EG", "\u066B", "-12\u066B5"},
        {"fa_IR", "\u066B", "-12\u066B5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        test::ProcessLocale locale(c.locale);
        EXPECT_EQ(LocaleDecimalSeparator().toStdString(), c.separator);
        EXPECT_EQ(ToPointDecimal(c.typed), "-12.5");
        // Text without the separator passes through unchanged in every locale.
        EXPECT_EQ(ToPointDecimal("111"), "111");
    }
}

TEST(UtilitiesTest, shouldReplaceEveryOccurrenceLeftToRight) {
    struct Case {
        const char* text;
        const char* find;
        const char* replacement;
        const char* expected;
    };
    // Matches do not overlap and scanning resumes after each replacement ("aaa" gives "ba"),
    // matching is case-sensitive ("Aa"), and inserted text is never rescanned ("a-a" gives
    // "aa-aa").
    const std::vector<Case> cases = {
        {"Feature %0% of %1%", "%0%", "CIR1", "Feature CIR1 of %1%"},
        {"aaaa", "aa", "b", "bb"},
        {"aaa", "aa", "b", "ba"},
        {"Aa", "a", "x", "Ax"},
        {"a-a", "a", "aa", "aa-aa"},
        {"none", "x", "y", "none"},
        {"", "x", "y", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceText(c.text, c.find, c.replacement), c.expected) << c.text;
}

TEST(UtilitiesTest, shouldCombinePathsLikeTheSystem) {
    struct Case {
        const char* directory;
        const char* relative;
        const char* expected;
    };
    // Each ".." climbs one level and stops at the root ("C:\\A" plus "..\\..\\x" gives "C:\\x"). A
    // drive or leading slash in the relative part replaces the directory, even a POSIX one, and
    // both inputs are trimmed first.
    const std::vector<Case> cases = {
        {"C:\\A\\B", "..\\x.chm", "C:\\A\\x.chm"},
        {"C:\\A", ".\\x.chm", "C:\\A\\x.chm"},
        {"C:\\A", "D:\\y.chm", "D:\\y.chm"},
        {"/opt/quorbel", "D:\\y.chm", "D:\\y.chm"},
        {" C:\\A\\ ", " x.chm ", "C:\\A\\x.chm"},
        {"C:\\A\\B\\C", "..\\..\\x", "C:\\A\\x"},
        {"C:\\A", "..\\..\\x", "C:\\x"},
        {"C:\\", "..\\x", "C:\\x"},
        {"/opt/quorbel/bin", "../share/x.chm", "/opt/quorbel/share/x.chm"},
        {"/opt/quorbel", "./x.chm", "/opt/quorbel/x.chm"},
        {"/opt", "../../x", "/x"},
        {"/opt/quorbel", "/usr/share/x.chm", "/usr/share/x.chm"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CombinePath(c.directory, c.relative), c.expected)
            << c.directory << " + " << c.relative;
}

TEST(UtilitiesTest, shouldFindTheParentDirectory) {
    // The result keeps its trailing separator, and extra trailing separators are dropped before
    // climbing. A root returns itself, "C:" becomes "C:\\", and a bare name gives an empty string.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"C:\\A\\B", "C:\\A\\"},
        {"C:\\A\\B\\\\", "C:\\A\\"},
        {"C:\\A", "C:\\"},
        {"C:\\", "C:\\"},
        {"C:", "C:\\"},
        {"name", ""},
        {"name\\", ""},
        {"", ""},
        {"/opt/x/", "/opt/"},
        {"/opt", "/"},
        {"/", "/"},
        {"rel/dir", "rel/"},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(ParentDirectory(path), expected) << path;
}

TEST(UtilitiesTest, shouldAddOneSeparatorToTheTrimmedPath) {
    // The added separator follows the path's style: a slash for POSIX paths, otherwise a
    // backslash, even for an empty path.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"C:\\A", "C:\\A\\"},  {"C:\\A\\", "C:\\A\\"}, {"C:\\A  ", "C:\\A\\"},
        {"/opt/x", "/opt/x/"}, {"/opt/x/", "/opt/x/"}, {"", "\\"},
    };
    for (const auto& [path, expected] : cases) {
        std::string text = path;
        AddBackslash(text);
        EXPECT_EQ(text, expected) << path;
    }
}

TEST(UtilitiesTest, shouldFindFilesButNotFolders) {
    QTemporaryDir dir;
    // Opening for writing creates the empty file; the "Bin" folder tests that directories do not
    // count.
    QFile(dir.filePath("ENUHV.chm")).open(QIODevice::WriteOnly);
    QDir(dir.path()).mkdir("Bin");
    std::string folder = dir.path().toStdString();
    std::string backslashed = folder + "\\ENUHV.chm";

    EXPECT_TRUE(FileExists(folder + "/ENUHV.chm"));
    // Backslashes are accepted as separators even on POSIX, and "*" and "?" act as wildcards.
    EXPECT_TRUE(FileExists(backslashed));
    EXPECT_TRUE(FileExists(folder + "/*.chm"));
    EXPECT_TRUE(FileExists(folder + "\\ENU??.chm"));
    EXPECT_FALSE(FileExists(folder + "/*.hlp"));
    EXPECT_FALSE(FileExists(folder + "/DEUHV.chm"));
    EXPECT_FALSE(FileExists(folder + "/Bin"));
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists("C:\\nowhere\\x.chm"));
}

TEST(UtilitiesTest, shouldReadTheHostDirectoriesFromTheRegistry) {
    test::TemporaryRegistry registry;
    RegEntry reg;
    reg.CreateKey("Halvane\\Settings");
    // Stored values are trimmed, and the bin directory appends "Bin" with the separator that
    // matches the stored path's style.
    const std::vector<std::tuple<const char*, const char*, const char*>> cases = {
        {"  C:\\Halvane  ", "C:\\Halvane", "C:\\Halvane\\Bin"},
        {"/opt/halvane", "/opt/halvane", "/opt/halvane/Bin"},
    };
    for (const auto& [stored, install, bin] : cases) {
        reg.SetString("InstallDirectory", stored);
        EXPECT_EQ(GetInstallDirectory(), install);
        EXPECT_EQ(GetBinDirectory(), bin);
    }
    // With the value gone but the key still present, the install directory is empty and no error
    // is raised.
    reg.DeleteValue("InstallDirectory");
    EXPECT_EQ(GetInstallDirectory(), "");
}

TEST(UtilitiesTest, shouldRaiseTheRegistryErrorWhenTheSettingsKeyIsMissing) {
    test::TemporaryRegistry registry;
    try {
        // Without the Halvane\\Settings key, GetBinDirectory is expected to throw AutomationError
        // 5001, so FAIL is reached only if it returns normally.
        GetBinDirectory();
        FAIL() << "no error raised";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), 5001);
    }
}

}  // namespace
}  // namespace quorbel
