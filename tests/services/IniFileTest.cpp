/*
 * Checks plain INI reading and writing through ReadIniString and WriteIniString against files
 * built byte by byte in a temporary folder. It covers how lines, sections, quotes, comments and
 * duplicate keys are read, and how writes update a key in place, add keys and sections, and keep
 * every other line and line ending. It also covers which writes are refused without touching the
 * file. Reads of a missing file, section or key give an empty string; writes return nonzero on
 * success and 0 on failure.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "services/modUtilities.h"

namespace quorbel {
namespace {

class IniFileTest : public ::testing::Test {
  protected:
    std::string path(const char* name = "prog.ini") const {
        return dir_.filePath(name).toStdString();
    }
    // Writes the bytes exactly, with no line-end translation, so CR and LF cases reach the parser
    // as given.
    void givenFile(const std::string& content, const char* name = "prog.ini") {
        QFile file(QString::fromStdString(path(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content.data(), static_cast<qint64>(content.size()));
    }
    std::string contentOf(const char* name = "prog.ini") const {
        QFile file(QString::fromStdString(path(name)));
        if (!file.open(QIODevice::ReadOnly))
            return "<missing>";
        return file.readAll().toStdString();
    }

    QTemporaryDir dir_;
};

// Traced against this file, blanks around keys and values are trimmed, and one pair of double or
// single quotes is removed. A value runs from the first '=' to the line end, lines starting with
// ';' are skipped, and a line without '=' reads as empty. The first of two equal keys wins,
// brackets may hold blanks, and CRLF lines read like LF ones. A key before any section is not
// found with an empty section name, nor is a key in a later section of the same name in other
// case.
TEST_F(IniFileTest, shouldReadValuesLikeTheProfileFunctions) {
    givenFile(
        "; program information\n"
        "top=outside any section\n"
        "[LastSeqUsed]\n"
        "  Seq  =  17  \n"
        "Quoted=\"  spaced  \"\n"
        "Single='x'\n"
        "Expr=a=b ; not a comment\n"
        ";Hidden=1\n"
        "Bare\n"
        "Seq=second\n"
        "[ SupportFunctions ]\r\n"
        "Graph=1\r\n"
        "[lastseqused]\n"
        "Later=1\n");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"LastSeqUsed", "Seq", "17"},
        {"LASTSEQUSED", "seq", "17"},
        {"LastSeqUsed", "Quoted", "  spaced  "},
        {"LastSeqUsed", "Single", "x"},
        {"LastSeqUsed", "Expr", "a=b ; not a comment"},
        {"LastSeqUsed", "Hidden", ""},
        {"LastSeqUsed", "Bare", ""},
        {"SupportFunctions", "Graph", "1"},
        {"LastSeqUsed", "Missing", ""},
        {"Missing", "Seq", ""},
        {"", "top", ""},
        {"LastSeqUsed", "Later", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadIniString(path(), c.section, c.key), c.expected) << c.section << "/" << c.key;
    EXPECT_EQ(ReadIniString(path("absent.ini"), "LastSeqUsed", "Seq"), "");
}

// The value is 5000 two-byte characters and the result holds the first 4096 of them, which is 8192
// bytes, so the limit counts characters rather than bytes.
TEST_F(IniFileTest, shouldReturnAtMost4096Characters) {
    std::string letters;
    for (int i = 0; i < 5000; ++i) letters += "\xC3\xA9";  // two bytes, one character
    givenFile("[S]\nLong=" + letters + "\n");
    EXPECT_EQ(ReadIniString(path(), "S", "Long"), letters.substr(0, 2 * 4096));
}

// A missing file is created with LF line ends. A second section is appended after a blank line,
// and the read matches section and key regardless of case.
TEST_F(IniFileTest, shouldCreateTheFileAndTheSection) {
    EXPECT_NE(WriteIniString(path(), "LastSeqUsed", "Seq", "1"), 0);
    EXPECT_EQ(contentOf(), "[LastSeqUsed]\nSeq=1\n");
    EXPECT_NE(WriteIniString(path(), "SupportFunctions", "Graph", "0"), 0);
    EXPECT_EQ(contentOf(), "[LastSeqUsed]\nSeq=1\n\n[SupportFunctions]\nGraph=0\n");
    EXPECT_EQ(ReadIniString(path(), "supportfunctions", "GRAPH"), "0");
}

// The update keeps the key and the blanks around '=' as written but drops the old trailing blanks.
// The new key goes after the last key of its section, before the blank line. New lines take the
// file's CRLF ends, and the final line, which had none, gets one too.
TEST_F(IniFileTest, shouldUpdateInPlaceAndKeepEveryOtherLine) {
    givenFile(
        "; keep me\r\n"
        "[LastSeqUsed]\r\n"
        "Seq = 17   \r\n"
        "Other=x\r\n"
        "\r\n"
        "[Next]\r\n"
        "A=1");
    EXPECT_NE(WriteIniString(path(), "lastseqused", "SEQ", "18"), 0);
    EXPECT_NE(WriteIniString(path(), "LastSeqUsed", "Added", "new"), 0);
    EXPECT_EQ(contentOf(),
              "; keep me\r\n"
              "[LastSeqUsed]\r\n"
              "Seq = 18\r\n"
              "Other=x\r\n"
              "Added=new\r\n"
              "\r\n"
              "[Next]\r\n"
              "A=1\r\n");
}

TEST_F(IniFileTest, shouldReadBackWhatItWroteAfterALastLineEndingInCarriageReturns) {
    // Found by fuzzing: a lone carriage return at the very end was taken for a line end, so the
    // rewritten file grew a key the writer had not seen.
    for (const char* last : {"nt\r\r", "nt\r", "nt=old\r"}) {
        SCOPED_TRACE(last);
        givenFile(std::string("[Laed]\n") + last);
        // ASSERT ends the round if the write fails, since the read would then tell nothing about
        // where the writer put the key.
        ASSERT_NE(WriteIniString(path(), "Laed", "nt", "v28"), 0);
        EXPECT_EQ(ReadIniString(path(), "Laed", "nt"), "v28");
    }
}

// A backslash in the path acts as a folder separator here, so both calls reach prog.ini in the
// temporary folder, where contentOf reads it.
TEST_F(IniFileTest, shouldFollowBackslashPathsOnThisSystem) {
    std::string backslashed = dir_.path().toStdString() + "\\prog.ini";
    EXPECT_NE(WriteIniString(backslashed, "S", "K", "v"), 0);
    EXPECT_EQ(contentOf(), "[S]\nK=v\n");
    EXPECT_EQ(ReadIniString(backslashed, "S", "K"), "v");
}

// A line break or a separator in a name would turn one value into other entries of the file.
TEST_F(IniFileTest, shouldRefuseWritesThatWouldBreakTheFile) {
    givenFile("[S]\nK=old\n");
    const std::vector<std::tuple<const char*, const char*, const char*>> writes = {
        {"S", "K", "new\n[Evil]\nX=1"},
        {"S", "K", "new\rX=1"},
        {"S", "A=B", "1"},
        {"S]x", "K", "1"},
        {"S\nT", "K", "1"},
        {"S", "[T]", "1"},
        {"S", ";K", "1"},
    };
    // Each write would put a line break into a value or section, or put a separator, bracket or
    // comment sign into a name. Every one returns 0, and the file keeps exactly the bytes it was
    // given.
    for (const auto& [section, key, value] : writes)
        EXPECT_EQ(WriteIniString(path(), section, key, value), 0) << section << "/" << key;
    EXPECT_EQ(contentOf(), "[S]\nK=old\n");
}

TEST_F(IniFileTest, shouldFailWithoutTouchingAnythingWhenTheFileCannotBeWritten) {
    // The missing folder is not created. A folder carrying the file name makes both the write and
    // the read fail, and the read gives an empty string.
    EXPECT_EQ(WriteIniString(path("missing/prog.ini"), "S", "K", "v"), 0);
    EXPECT_FALSE(QDir(dir_.filePath("missing")).exists());
    QDir(dir_.path()).mkdir("folder.ini");
    EXPECT_EQ(WriteIniString(path("folder.ini"), "S", "K", "v"), 0);
    EXPECT_EQ(ReadIniString(path("folder.ini"), "S", "K"), "");
    // The new file replaces the old one in one step: no temporary file is left behind.
    givenFile("[S]\nK=old\n");
    EXPECT_NE(WriteIniString(path(), "S", "K", "new"), 0);
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"prog.ini"});
}

}  // namespace
}  // namespace quorbel
