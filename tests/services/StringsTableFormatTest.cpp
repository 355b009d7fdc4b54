/*
 * Checks the string table text format through StringTable::parse, StringTable::format and
 * PseudoLocalize. Parse does not stop at a bad line: it drops the line and records a
 * StringTableIssue with the one-based line number and a reason, so each test checks the entries
 * and the issues together. The round-trip test writes a table with format and parses the result
 * back, and the pseudo-language test checks the brackets, length, UTF-8 validity and placeholders
 * of PseudoLocalize output.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/StringTable.h"
#include "services/StringTablePseudo.h"

namespace quorbel {
namespace {

// One line to parse alone. The expected text is compared only for accepted lines, so rejected
// cases hold nullptr.
struct LineCase {
    const char* line;
    bool accepted;
    const char* text;  // when accepted
};

// Tab, equals sign and spaces all separate ID and text, and only the first equals sign splits
// ("a=b" stays whole). Rejected lines are a non-numeric or negative ID, a missing separator, a
// missing text, an ID too large for the ID type, an unknown escape, a trailing lone backslash and
// invalid UTF-8 (broken, surrogate, overlong).
TEST(StringsTableFormatTest, shouldReadValidLinesAndSkipMalformedOnes) {
    const std::vector<LineCase> cases = {
        {"110004\tOK", true, "OK"},
        {"110005=Cancel", true, "Cancel"},
        {"110006 =  Yes  ", true, "Yes"},
        {"110007\t\\sNo\\s", true, " No "},
        {"110008\tTwo\\nlines\\tand \\\\ backslash", true, "Two\nlines\tand \\ backslash"},
        {"110009=", true, ""},
        {"110010\tÄußerst ½ \"quoted\" %0%", true, "Äußerst ½ \"quoted\" %0%"},
        {"110011=a=b", true, "a=b"},
        {"abc\tText", false, nullptr},
        {"-110012\tNegative", false, nullptr},
        {"110013 Text", false, nullptr},
        {"110014", false, nullptr},
        {"99999999999\tToo large", false, nullptr},
        {"110015\tBad \\q escape", false, nullptr},
        {"110016\tLone backslash \\", false, nullptr},
        {"110017\t\xC3\x28 broken", false, nullptr},
        {"110018\t\xED\xA0\x80 surrogate", false, nullptr},
        {"110019\t\xC0\xAF overlong", false, nullptr},
    };
    for (const auto& c : cases) {
        std::vector<StringTableIssue> issues;
        StringTable table = StringTable::parse(c.line, &issues);
        if (c.accepted) {
            // Each case is a one-line table, so an accepted line must give exactly one entry;
            // "110006 =  Yes  " shows the text is trimmed.
            ASSERT_EQ(table.entries().size(), 1u) << c.line;
            EXPECT_EQ(table.entries().begin()->second, c.text) << c.line;
            EXPECT_TRUE(issues.empty()) << c.line;
        } else {
            EXPECT_TRUE(table.entries().empty()) << c.line;
            // A rejected line leaves the table empty and gives one issue numbered 1, since it is
            // the first line.
            ASSERT_EQ(issues.size(), 1u) << c.line;
            EXPECT_EQ(issues[0].line, 1);
            EXPECT_FALSE(issues[0].reason.empty());
        }
    }
}

TEST(StringsTableFormatTest, shouldHandleCommentsLineEndingsByteOrderMarkAndDuplicates) {
    std::vector<StringTableIssue> issues;
    StringTable table = StringTable::parse(
        "\xEF\xBB\xBF# comment\r\n"
        "\r\n"
        "   # indented comment\n"
        "121001\tFirst\r\n"
        "121001\tSecond\n"
        "121002=Last line without break",
        &issues);
    ASSERT_NE(table.find(121001), nullptr);
    EXPECT_EQ(*table.find(121001), "First");
    ASSERT_NE(table.find(121002), nullptr);
    EXPECT_EQ(*table.find(121002), "Last line without break");
    EXPECT_EQ(table.find(121003), nullptr);
    // Only the duplicate is reported; the missing final line break is no issue.
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].line, 5);
}

TEST(StringsTableFormatTest, shouldWriteWhatItReadsBack) {
    StringTable table;
    table.set(110001, " lead, trail ");
    table.set(110002, "a\\b\nc\td\re");
    table.set(110003, "Größe %0%");
    table.set(110004, "");  // an empty text: the tab before it would be trimmed away
    std::vector<StringTableIssue> issues;
    // Leading and trailing spaces, the backslash, newline, tab and carriage return would be lost
    // to trimming or line splitting if written plainly, so equal entries after the round trip show
    // format escapes them.
    StringTable back = StringTable::parse(table.format({"header"}), &issues);
    EXPECT_TRUE(issues.empty()) << issues.front().reason;
    EXPECT_EQ(back.entries(), table.entries());
}

TEST(StringsTableFormatTest, shouldMakePseudoTextLongerBracketedAndKeepPlaceholders) {
    const std::vector<std::string> english = {
        "OK", "Construct Point", "Name \"%0%\" used before (%1%).", "Line one\nline two", ""};
    for (const auto& text : english) {
        std::string pseudo = PseudoLocalize(text);
        if (text.empty()) {
            EXPECT_EQ(pseudo, "");
            continue;
        }
        EXPECT_EQ(pseudo.front(), '[') << text;
        EXPECT_EQ(pseudo.back(), ']') << text;
        EXPECT_TRUE(IsValidUtf8(pseudo)) << text;
        size_t characters = 0;
        // Counts UTF-8 characters: every byte that is not a continuation byte (10xxxxxx) starts
        // one.
        for (char c : pseudo) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        // Requires 30% more characters than the English bytes: "OK" (2 bytes) needs characters*10
        // >= 26, so at least 3 characters.
        EXPECT_GE(characters * 10, text.size() * 13) << pseudo;
        for (const char* placeholder : {"%0%", "%1%"})
            EXPECT_EQ(pseudo.find(placeholder) != std::string::npos,
                      text.find(placeholder) != std::string::npos)
                << pseudo;
        EXPECT_EQ(pseudo.find('\n') != std::string::npos, text.find('\n') != std::string::npos);
    }
    // Sixteen bytes cover ten characters because each accented letter takes two bytes in UTF-8.
    EXPECT_EQ(PseudoLocalize("Construct Point").substr(0, 16), "[Çöñštrüçt");
}

}  // namespace
}  // namespace quorbel
