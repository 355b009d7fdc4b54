/*
 * Tests a parser that splits one command line into positional arguments and slash-led named
 * parameters, each with an optional value after '='. Inside double quotes a slash escapes the next
 * character. Each table row gives a line, the result Parse must return, and the arguments and
 * parameters it must then hold. runCases parses every row with a fresh parser, and expectHolds
 * reads the state back through the counts, 1-based index access and name lookup. The row labels
 * follow the grammar's states as the cases show them: 0 between tokens, 1 in an argument, 2 in a
 * name, 3 just after '=', 4 in a value, 5 in quotes, 6 after a slash in quotes.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "agent/CommandParser.h"

using namespace quorbel;

namespace {

using Parameters = std::vector<std::pair<std::string, std::string>>;

// One table row: a label for the trace, the input line, what Parse must return, and the arguments
// it must keep in order.
struct ParseCase {
    const char* what;
    std::string line;
    bool result;
    std::vector<std::string> arguments;
    Parameters parameters;  // in the order taken, names as stored (upper case)
};

// Everything the parser holds, read back through its public members only.
void expectHolds(const CommandParser& p, const ParseCase& c) {
    // An ASSERT here stops the row on a count mismatch, before the loop indexes past the table;
    // argument indices start at 1, hence i + 1.
    ASSERT_EQ(p.ArgumentCount(), static_cast<int32_t>(c.arguments.size()));
    for (size_t i = 0; i < c.arguments.size(); ++i)
        EXPECT_EQ(p.Argument(static_cast<int32_t>(i + 1)), c.arguments[i]);
    // Each parameter is checked three ways: by position, by existence under its stored name, and
    // by value under that name.
    ASSERT_EQ(p.ParameterCount(), static_cast<int32_t>(c.parameters.size()));
    for (size_t i = 0; i < c.parameters.size(); ++i) {
        const auto& [name, value] = c.parameters[i];
        EXPECT_EQ(p.Parameter(static_cast<int32_t>(i + 1)), value) << name;
        EXPECT_TRUE(p.ParameterExists(name)) << name;
        EXPECT_EQ(p.Parameter(name), value) << name;
    }
}

void runCases(const std::vector<ParseCase>& cases) {
    for (const ParseCase& c : cases) {
        // The line is shown in brackets so leading and trailing spaces can be seen in a failure.
        SCOPED_TRACE(std::string(c.what) + ": [" + c.line + "]");
        CommandParser p;
        EXPECT_EQ(p.Parse(c.line), c.result);
        // This also runs when Parse returned false, so failing rows pin what was kept before the
        // error.
        expectHolds(p, c);
    }
}

}  // namespace

// One or more lines per row of the grammar table, named "state / character".
TEST(CommandParser, followsEveryRowOfTheGrammar) {
    // For example, "/a b": the slash opens name A, the space closes it without a value, and b
    // becomes an argument. "/ a" fails because the space comes before any name. In "x ab=c", x is
    // kept but the half-read "ab" is dropped.
    runCases({
        {"0 / space", "   a", true, {"a"}, {}},
        {"0 / slash", "/A", true, {}, {{"A", ""}}},
        {"0 / quote", "\"a b\"", true, {"a b"}, {}},
        {"0 / equals", "=a", false, {}, {}},
        {"0 / ordinary", "a", true, {"a"}, {}},
        {"0 / tab is ordinary", "\ta", true, {"\ta"}, {}},
        {"1 / space", "ab cd", true, {"ab", "cd"}, {}},
        {"1 / slash", "ab/K", true, {"ab"}, {{"K", ""}}},
        {"1 / equals", "x ab=c", false, {"x"}, {}},
        {"1 / quote", "ab\"c\"", false, {}, {}},
        {"1 / ordinary", "a\tb.c\\d", true, {"a\tb.c\\d"}, {}},
        {"2 / ordinary", "/Ab.c\\:9", true, {}, {{"AB.C\\:9", ""}}},
        {"2 / equals, name given", "/k=v", true, {}, {{"K", "v"}}},
        {"2 / equals, no name", "x /=v", false, {"x"}, {}},
        {"2 / space, name given", "/a b", true, {"b"}, {{"A", ""}}},
        {"2 / space, no name", "/ a", false, {}, {}},
        {"2 / slash", "/A/B", false, {}, {}},
        {"2 / quote", "/A\"b\"", false, {}, {}},
        {"3 / equals", "/A==b", false, {}, {}},
        {"3 / quote", "/A=\"b c\"", true, {}, {{"A", "b c"}}},
        {"3 / slash", "/A=/B", true, {}, {{"A", ""}, {"B", ""}}},
        {"3 / space", "/A= b", true, {"b"}, {{"A", ""}}},
        {"3 / ordinary", "/A=b", true, {}, {{"A", "b"}}},
        {"4 / quote", "/A=b\"c\"", false, {}, {}},
        {"4 / equals", "/A=b=c", false, {}, {}},
        {"4 / slash", "/A=bc/D", true, {}, {{"A", "bc"}, {"D", ""}}},
        {"4 / space", "/A=bc d", true, {"d"}, {{"A", "bc"}}},
        {"4 / ordinary", "/A=b\tc\\d", true, {}, {{"A", "b\tc\\d"}}},
        {"5 / quote with a key", "/A=\"b\" c", true, {"c"}, {{"A", "b"}}},
        {"5 / quote without a key", "\"b\"/C", true, {"b"}, {{"C", ""}}},
        {"5 / quote, nothing quoted", "\"\" x", true, {"", "x"}, {}},
        {"5 / slash escapes", "\"a/\"b\"", true, {"a\"b"}, {}},
        {"5 / space and equals are text", "\"a = b\"", true, {"a = b"}, {}},
        {"6 / any character", "\"/a// /\"/=\"", true, {"a/ \"="}, {}},
        {"after a closing quote a new token starts", "\"a\"b", true, {"a", "b"}, {}},
    });
}

TEST(CommandParser, endsTheLineAsTheEndOfLineTableSays) {
    // A line may end between tokens, in an argument, after a name, after '=' or in a value. It
    // fails if it ends on a lone slash or inside a quote, including right after an escaping slash.
    // "/A=" stores A with an empty value.
    runCases({
        {"0", "a ", true, {"a"}, {}},
        {"0, empty line", "", true, {}, {}},
        {"1", "a", true, {"a"}, {}},
        {"2, name given", "/file", true, {}, {{"FILE", ""}}},
        {"2, lone slash", "a /", false, {"a"}, {}},
        {"2, only a slash", "/", false, {}, {}},
        {"3", "/A=", true, {}, {{"A", ""}}},
        {"4", "/A=b", true, {}, {{"A", "b"}}},
        {"5, unclosed quote", "x \"abc", false, {"x"}, {}},
        {"5, unclosed quoted value", "/A=\"abc", false, {}, {}},
        {"6, unclosed after escape", "\"abc/", false, {}, {}},
    });
}

// In the first row, backslashes in the quoted path survive, because only a slash escapes inside
// quotes.
TEST(CommandParser, yieldsWhatTheExamplesShow) {
    runCases({
        {"measure and file",
         "/MEASURE=Tressik.Measure /FILE=\"C:\\work\\path.txt\"",
         true,
         {},
         {{"MEASURE", "Tressik.Measure"}, {"FILE", "C:\\work\\path.txt"}}},
        {"slash after a name", "/A/B", false, {}, {}},
        {"empty values", "/A= /B", true, {}, {{"A", ""}, {"B", ""}}},
        {"argument and switch", "x /A", true, {"x"}, {{"A", ""}}},
        {"escaped quote", "\"a/\"b\"", true, {"a\"b"}, {}},
        {"quoted value", "/K=\"a b\"", true, {}, {{"K", "a b"}}},
    });
}

// Tokens finished before the error stay. A name repeated in any case fails the parse and keeps the
// first value. In the last row, x, y and MEASURE survive, while FILE, whose quote is never closed,
// is lost.
TEST(CommandParser, keepsWhatWasTakenBeforeAnError) {
    runCases({
        {"repeated name", "/A /A", false, {}, {{"A", ""}}},
        {"repeated name in another case, first value stays",
         "/A=1 /a=2 /B",
         false,
         {},
         {{"A", "1"}}},
        {"repeated name at the end of the line", "/A=1 /A=2", false, {}, {{"A", "1"}}},
        {"repeated name with a quoted value", "/A=1 /A=\"2\" x", false, {}, {{"A", "1"}}},
        {"equals between tokens", "/X=1 =", false, {}, {{"X", "1"}}},
        {"later syntax error",
         "x /MEASURE=M.P y /FILE=\"f /B/C",
         false,
         {"x", "y"},
         {{"MEASURE", "M.P"}}},
    });
}

// Names are matched whatever the case of the query, while values keep their own case, as
// "Vendor.Probe" shows.
TEST(CommandParser, storesNamesUpperCasedAndKeepsValues) {
    CommandParser p;
    ASSERT_TRUE(p.Parse("/file=abc /Measure=\"Vendor.Probe\" Arg"));
    for (const char* name : {"FILE", "file", "File"}) EXPECT_EQ(p.Parameter(name), "abc") << name;
    EXPECT_EQ(p.Parameter("mEaSuRe"), "Vendor.Probe");
    EXPECT_EQ(p.Argument(1), "Arg");
    EXPECT_TRUE(p.ParameterExists("measure"));
}

// An index past the end, zero, a negative index or an unknown name all read as an empty string,
// with no failure.
TEST(CommandParser, readsAbsentEntriesAsEmpty) {
    CommandParser p;
    ASSERT_TRUE(p.Parse("a b /A /V=x"));
    EXPECT_EQ(p.Argument(5), "");
    EXPECT_EQ(p.Argument(0), "");
    EXPECT_EQ(p.Argument(-1), "");
    EXPECT_EQ(p.Parameter("NOPE"), "");
    EXPECT_FALSE(p.ParameterExists("NOPE"));
    EXPECT_EQ(p.Parameter(3), "");
    EXPECT_EQ(p.Parameter(0), "");
    // Given without a value and absent read the same; only ParameterExists tells them apart.
    EXPECT_EQ(p.Parameter("A"), p.Parameter("NOPE"));
    EXPECT_TRUE(p.ParameterExists("a"));
    EXPECT_EQ(p.Parameter(2), "x");
}

// Only the values A to E read as yes here. The whole value must match, as the trailing space in J
// shows, and ON, 0, an empty value, no value and an absent name all read as false.
TEST(CommandParser, parameterTestReadsYesWords) {
    CommandParser p;
    ASSERT_TRUE(p.Parse("/A=yes /B=Y /C=1 /D=t /E=True /F=no /G=0 /H= /I /J=\"yes \" /K=ON"));
    const std::pair<const char*, bool> cases[] = {
        {"A", true},  {"b", true},  {"C", true},  {"d", true},  {"E", true},  {"F", false},
        {"G", false}, {"H", false}, {"I", false}, {"J", false}, {"K", false}, {"ABSENT", false},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(p.ParameterTest(name), expected) << name;
}

// Each Parse clears the previous results, even one that fails: after the unclosed quote nothing is
// held.
TEST(CommandParser, startsEachParseEmpty) {
    CommandParser p;
    ASSERT_TRUE(p.Parse("a /A=1"));
    ASSERT_TRUE(p.Parse("/A=2"));
    EXPECT_EQ(p.ArgumentCount(), 0);
    EXPECT_EQ(p.ParameterCount(), 1);
    EXPECT_EQ(p.Parameter("A"), "2");
    EXPECT_FALSE(p.Parse("\"open"));
    EXPECT_EQ(p.ParameterCount(), 0);
}

TEST(CommandParser, treatsEveryOtherByteAsText) {
    // The explicit length of 8 keeps the embedded NUL, which a C string would cut off.
    const std::string bytes("a\0\x01\xff\xc3\xa4\r\n", 8);
    runCases({
        {"control and high bytes in an argument", bytes, true, {bytes}, {}},
        {"high bytes in a name stay as they are",
         "/n\xc3\xa4me=v",
         true,
         {},
         {{"N\xc3\xa4ME", "v"}}},
    });
}

TEST(CommandParser, copesWithVeryLongLines) {
    // Many distinct switches: every name is checked against all before it.
    std::string line;
    // The lookup of P99999 below also shows that the last of 100000 names was stored upper-cased.
    const int count = 100000;
    for (int i = 0; i < count; ++i)
        line += "/p" + std::to_string(i) + "=v" + std::to_string(i) + " ";
    CommandParser p;
    ASSERT_TRUE(p.Parse(line));
    EXPECT_EQ(p.ParameterCount(), count);
    EXPECT_EQ(p.Parameter("P99999"), "v99999");

    // One huge quoted argument, then the same left open.
    std::string huge(1 << 20, 'q');
    EXPECT_TRUE(p.Parse("\"" + huge + "\""));
    EXPECT_EQ(p.Argument(1), huge);
    EXPECT_FALSE(p.Parse("\"" + huge));
    EXPECT_EQ(p.ArgumentCount(), 0);
}
