/*
 * Checks how report defaults are read from and written to a per-user registry tree and a program
 * ini file. Each test builds keys in a temporary registry through the fixture helpers. It then
 * calls LoadReportDefaults with a user key, feature type, working plane and tolerancing flag, and
 * checks the returned ReportHeadings along with the RptResults layout and ColumnHeaders it fills.
 * Further tests cover the list splitter and the type words that pick registry paths, saving
 * headings, per-type sequence numbers and recorded names in the ini file, and the recently used ID
 * history under Common\ISData.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <string>
#include <vector>

#include "ErrorNumber.h"
#include "ReportDefaults.h"
#include "TestGuards.h"
#include "automation/AutomationError.h"
#include "report/RptResults.h"
#include "report/modReportDefaults.h"
#include "services/RegEntry.h"
#include "services/modStringRes.h"
#include "services/modUtilities.h"
#include "tools/RegFile.h"

namespace quorbel {
namespace {

// Every report key sits under this user key, which each load request below passes as its first
// field.
const std::string userKey = "Users\\Operator";
// Parent of the Headings, Columns and per-type subkeys; a type whose word is empty reads its Rows
// value from this key itself, as type 29 does below.
const std::string base = userKey + "\\InspectionDefaults";

class ReportDefaultsTest : public ::testing::Test {
  protected:
    // programFile_ is built by registry_.filePath; it is the ini file that the sequence-number and
    // name tests write and read.
    ReportDefaultsTest() {
        SetProgramDirectory("");
        programFile_ = registry_.filePath("program.ini");
    }

    // Creates the key if needed, then stores one value; the helper only writes strings, so flags
    // such as "true" or "1" and comma lists are passed as text.
    void set(const std::string& key, const std::string& name, const std::string& value) {
        RegEntry reg;
        reg.CreateKey(key);
        reg.SetString(name, value);
    }
    void createKey(const std::string& key) {
        RegEntry reg;
        reg.CreateKey(key);
    }
    // The three keys a report needs, without values.
    void createDefaultKeys(const std::string& typeWord = "Circle") {
        createKey(base + "\\Headings");
        createKey(base + "\\Columns");
        createKey(base + "\\" + typeWord);
    }
    // Maps orders 0 to RowsSelected - 1 to row indexes and then to mnemonics, so a comparison
    // checks both which rows are selected and their display order.
    std::vector<std::string> rowMnemonics(const RptResults& layout) {
        std::vector<std::string> rows;
        for (int16_t order = 0; order < layout.RowsSelected(); ++order)
            rows.push_back(layout.GetRowMnemonic(layout.RowOrderToIndex(order)));
        return rows;
    }
    // Reads slot j as MRU followed by two digits, e.g. j = 5 gives MRU05; the eight-byte buffer
    // holds those five characters and the terminator.
    std::string mru(int j) {
        RegEntry reg;
        reg.OpenKey("Common\\ISData");
        char name[8];
        std::snprintf(name, sizeof name, "MRU%02d", j);
        return reg.GetString(name);
    }

    // english_ lives as long as the test; expected texts below, such as "Plus Tol" and "Unused",
    // are the English ones.
    test::TemporaryRegistry registry_;
    StringLanguage english_;
    std::string programFile_;
};

// Splits on commas and trims each token; empty tokens inside the list are kept, but one trailing
// comma adds no token, so "," yields a single empty token and "" yields none.
TEST_F(ReportDefaultsTest, shouldSplitListsIntoTrimmedTokens) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"", {}},
        {"X,Y,DI", {"X", "Y", "DI"}},
        {"X, Y,  DI ", {"X", "Y", "DI"}},
        {"X,,Y", {"X", "", "Y"}},
        {"X,Y,", {"X", "Y"}},
        {",", {""}},
        {"A", {"A"}},
    };
    for (const auto& [list, tokens] : cases) EXPECT_EQ(SplitReportList(list), tokens) << list;
}

// Type codes map to the word used in registry paths and ini keys; codes 4 and 6 share Circle,
// while 0, 29 and 5004 have no word.
TEST_F(ReportDefaultsTest, shouldNameTypeWordsByCodeRanges) {
    const std::vector<std::pair<int16_t, std::string>> cases = {
        {1, "Point"},     {2, "Plane"},    {3, "Line"},
        {4, "Circle"},    {6, "Circle"},   {9, "Sphere"},
        {12, "Cylinder"}, {13, "Cone"},    {18, "Ellipse"},
        {19, "Distance"}, {22, "Width"},   {23, "Cparlnf"},
        {28, "Cparlnr"},  {5001, "Angle"}, {5003, "Perpendicularity"},
        {29, ""},         {0, ""},         {5004, ""}};
    for (const auto& [type, word] : cases) EXPECT_EQ(ReportTypeWord(type), word) << type;
}

TEST_F(ReportDefaultsTest, shouldReadHeadingsAndLeaveDependentOptionsOffWithoutValues) {
    createDefaultKeys();
    set(base + "\\Headings", "FeatureName", "true");
    set(base + "\\Headings", "SeqNum", "1");
    set(base + "\\Headings", "ColumnTitles", "true");  // ignored: DisplayValues is missing
    set(base + "\\Headings", "FeatureGraph", "true");
    RptResults layout;
    ColumnHeaders headers;
    // SeqNum "1" counts as on just like "true"; absent FeatureType and IDData read as off, and
    // ColumnTitles and FeatureGraph stay off because DisplayValues has no value.
    ReportHeadings h = LoadReportDefaults({userKey, 4, 2, false}, {}, layout, headers);
    EXPECT_TRUE(h.featureName);
    EXPECT_TRUE(h.seqNum);
    EXPECT_FALSE(h.featureType);
    EXPECT_FALSE(h.idData);
    EXPECT_FALSE(h.showValues);
    EXPECT_FALSE(h.colHead);
    EXPECT_FALSE(h.showGraph);

    set(base + "\\Headings", "DisplayValues", "true");
    set(base + "\\Headings", "FeatureGraph", "false");
    // Reloads into the same layout and headers; with DisplayValues on, ColumnTitles now takes
    // effect, while FeatureGraph set to "false" keeps the graph off.
    h = LoadReportDefaults({userKey, 4, 2, false}, {}, layout, headers);
    EXPECT_TRUE(h.showValues);
    EXPECT_TRUE(h.colHead);
    EXPECT_FALSE(h.showGraph);
}

TEST_F(ReportDefaultsTest, shouldLeaveEverythingUnusedWhenTheKeysHoldNoValues) {
    createDefaultKeys();
    RptResults layout;
    ColumnHeaders headers;
    // Headers are prefilled with 3 so the check proves each of the six slots is reset to -1 rather
    // than left as it was.
    headers.fill(3);
    LoadReportDefaults({userKey, 4, 2, false}, {}, layout, headers);
    EXPECT_EQ(headers, (ColumnHeaders{-1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(layout.RowsSelected(), 0);
}

TEST_F(ReportDefaultsTest, shouldPutStoredColumnsUnderHeadersByTolerancingMode) {
    createDefaultKeys();
    set(base + "\\Columns", "Bilateral", "A,N,P,M,D");
    set(base + "\\Columns", "Limit", "A, P,M ,O");
    struct Case {
        bool limit;
        ColumnHeaders headers;
        const char* plusTitle;
    };
    // Bilateral mode reads the Bilateral list and limit mode the Limit list; each header takes the
    // next token, with A as 0, N as 1, P as 2, M as 3, D as 4 and O as 5.
    for (const Case& c : {Case{false, {0, 1, 2, 3, 4, -1}, "Plus Tol"},
                          Case{true, {0, 2, 3, 5, -1, -1}, "Upper Limit"}}) {
        RptResults layout;
        ColumnHeaders headers;
        LoadReportDefaults({userKey, 4, 2, c.limit}, {}, layout, headers);
        EXPECT_EQ(headers, c.headers) << c.limit;
        for (int16_t col = 0; col < RptResults::colCount; ++col) {
            // A column counts as selected exactly when some header holds its number; -1 never
            // matches a column index.
            bool shown = std::find(c.headers.begin(), c.headers.end(), col) != c.headers.end();
            EXPECT_EQ(layout.GetColSelected(col), shown) << c.limit << " column " << col;
        }
        // Column 2 is named by the mode: Plus Tol under bilateral, Upper Limit under limit
        // tolerancing.
        EXPECT_EQ(layout.GetColName(2), c.plusTitle) << c.limit;
    }
}

TEST_F(ReportDefaultsTest, shouldSkipUnknownAndRepeatedColumnsAndUseOnlySixTokens) {
    createDefaultKeys();
    set(base + "\\Columns", "Bilateral", "A,Q,,N,A,B,B,D");
    RptResults layout;
    ColumnHeaders headers;
    // Trace of A,Q,,N,A,B,B,D: A gives header 0 the value 0, Q, the empty token and the second A
    // leave headers 1, 2 and 4 at -1, N gives 1, B gives the blank column 6, and the second B and
    // D fall past six tokens.
    LoadReportDefaults({userKey, 4, 2, false}, {}, layout, headers);
    // Unknown, empty and repeated tokens keep their header unused; the seventh token is ignored.
    EXPECT_EQ(headers, (ColumnHeaders{0, -1, -1, 1, -1, 6}));
    // D was the eighth token, so column 4 is never selected.
    EXPECT_FALSE(layout.GetColSelected(4));
}

TEST_F(ReportDefaultsTest, shouldResolveRowTokensAndTheirAxesByWorkingPlane) {
    createDefaultKeys();
    struct Case {
        int16_t plane;
        const char* rows;
        std::vector<std::string> expected;
    };
    // Digits stand for axes of the working plane: plane 2 reads 1, 2, 3 as X, Y, Z, plane 3 reads
    // 1, 2 as Y, Z, and plane 4 reads 3, 1 as Y, Z; letter tokens are mnemonics with spaces
    // trimmed.
    const std::vector<Case> cases = {
        {3, "1,2,DI", {"Y", "Z", "DI"}},
        {2, "1,2,3", {"X", "Y", "Z"}},
        {4, "3,1", {"Y", "Z"}},
        {2, "X, Y, DI", {"X", "Y", "DI"}},
        {2, "X,Y,DI", {"X", "Y", "DI"}},
        // An axis token without a working plane, an unknown token and a repeat are skipped.
        {0, "1,DI,2", {"DI"}},
        {2, "X,QQ,,X,PS", {"X", "PS"}},
    };
    for (const auto& c : cases) {
        set(base + "\\Circle", "Rows", c.rows);
        RptResults layout;
        ColumnHeaders headers;
        // Type 5 reads the Circle key, so the Rows value written there each round is the one
        // loaded; each round uses a fresh layout so rows do not add up.
        LoadReportDefaults({userKey, 5, c.plane, false}, {}, layout, headers);
        EXPECT_EQ(rowMnemonics(layout), c.expected) << c.rows << " plane " << c.plane;
    }
}

TEST_F(ReportDefaultsTest, shouldReadRowsOfTypesWithoutWordFromTheBasePath) {
    createDefaultKeys();
    set(base, "Rows", "R,A");
    set(base + "\\Point", "Rows", "X");
    RptResults layout;
    ColumnHeaders headers;
    // Type 29 has no word, so its Rows come from the base key; type 1 below reads its Point subkey
    // and ignores the base value.
    LoadReportDefaults({userKey, 29, 2, false}, {}, layout, headers);
    EXPECT_EQ(rowMnemonics(layout), (std::vector<std::string>{"R", "A"}));
    RptResults point;
    LoadReportDefaults({userKey, 1, 2, false}, {}, point, headers);
    EXPECT_EQ(rowMnemonics(point), (std::vector<std::string>{"X"}));
}

TEST_F(ReportDefaultsTest, shouldUseTheSavedLayoutWithoutReadingColumnsAndTypeKeys) {
    createKey(base + "\\Headings");  // no "\Columns", no type key
    // Header numbers are given as text and parsed into ColumnHeaders; the row numbers 6, 3 and 4
    // come out as DI, X and Y in that order.
    SavedLayout saved{{"0", "2", "-1", "6", "3", "-1"}, {6, 3, 4}};
    RptResults layout;
    ColumnHeaders headers;
    // Succeeds with only the Headings key present, showing that neither Columns nor the Circle key
    // is opened when a saved layout is given.
    LoadReportDefaults({userKey, 5, 2, false}, saved, layout, headers);
    EXPECT_EQ(headers, (ColumnHeaders{0, 2, -1, 6, 3, -1}));
    // Column selection follows the saved headers: 2 is named in them and 1 is not.
    EXPECT_TRUE(layout.GetColSelected(2));
    EXPECT_FALSE(layout.GetColSelected(1));
    EXPECT_EQ(rowMnemonics(layout), (std::vector<std::string>{"DI", "X", "Y"}));
}

TEST_F(ReportDefaultsTest, shouldRaiseTheOpenErrorForEachMissingKey) {
    struct Case {
        std::vector<std::string> keys;
        SavedLayout saved;
    };
    // Each of the first three cases leaves out one key; the last creates none, so a saved layout
    // does not spare the Headings key.
    const std::vector<Case> cases = {
        {{"\\Columns", "\\Circle"}, {}},
        {{"\\Headings", "\\Circle"}, {}},
        {{"\\Headings", "\\Columns"}, {}},
        {{}, {{"0"}, {3}}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        test::TemporaryRegistry fresh;
        for (const auto& key : cases[i].keys) createKey(base + key);
        RptResults layout;
        ColumnHeaders headers;
        // The error number raised by the load is compared; every case must fail with OpenFailed.
        EXPECT_EQ(test::ErrorNumberOf([&] {
                      LoadReportDefaults({userKey, 4, 2, false}, cases[i].saved, layout, headers);
                  }),
                  regerr::OpenFailed)
            << "case " << i;
    }
}

TEST_F(ReportDefaultsTest, shouldSaveOnlyTheFourChangeableHeadings) {
    createDefaultKeys();
    set(base + "\\Headings", "FeatureName", "true");
    ReportHeadings h;
    h.featureName = false;
    h.idData = true;
    h.showValues = true;
    h.colHead = false;
    h.showGraph = true;
    // Writes IDData, DisplayValues, ColumnTitles and FeatureGraph as "true" or "false";
    // FeatureName keeps its stored "true" although h.featureName is false.
    SaveReportHeadings(userKey, h);
    RegEntry reg;
    reg.OpenKey(base + "\\Headings");
    EXPECT_EQ(reg.GetString("FeatureName"), "true");
    EXPECT_EQ(reg.GetString("IDData"), "true");
    EXPECT_EQ(reg.GetString("DisplayValues"), "true");
    EXPECT_EQ(reg.GetString("ColumnTitles"), "false");
    EXPECT_EQ(reg.GetString("FeatureGraph"), "true");

    // In a registry without the Headings key, saving raises OpenFailed instead of creating the
    // key.
    test::TemporaryRegistry empty;
    EXPECT_EQ(test::ErrorNumberOf([&] { SaveReportHeadings(userKey, h); }), regerr::OpenFailed);
}

TEST_F(ReportDefaultsTest, shouldCountSequenceNumbersPerTypeSection) {
    // The next number is the stored value plus one: a leading number is read after trimming, so
    // "5x" gives 6 and " 12 " gives 13, text without one counts as 0, and "-3" gives -2.
    const std::vector<std::pair<std::string, int16_t>> cases = {
        {"7", 8}, {"", 1}, {" 12 ", 13}, {"abc", 1}, {"5x", 6}, {"-3", -2}, {"32766", 32767}};
    for (const auto& [stored, next] : cases) {
        // Type 5 stores under MeasureCircle, the key being Measure plus the type word in section
        // LastSeqUsed.
        WriteIniString(programFile_, "LastSeqUsed", "MeasureCircle", stored);
        EXPECT_EQ(ReadNextSequenceNumber(programFile_, 5), next) << stored;
    }
    WriteIniString(programFile_, "LastSeqUsed", "MeasureCircle", "32767");
    // 32767 is the largest int16_t, so adding one for type 4, which shares the Circle key, raises
    // Overflow instead of wrapping.
    EXPECT_EQ(test::ErrorNumberOf([&] { ReadNextSequenceNumber(programFile_, 4); }), err::Overflow);

    // Type 1 writes under MeasurePoint and reports success.
    EXPECT_TRUE(WriteLastSequenceNumber(programFile_, 1, 41));
    EXPECT_EQ(ReadIniString(programFile_, "LastSeqUsed", "MeasurePoint"), "41");
    EXPECT_EQ(ReadNextSequenceNumber(programFile_, 1), 42);
    // A type without a section word has no record.
    EXPECT_EQ(ReadNextSequenceNumber(programFile_, 24), 1);
    // Type 24 has no word: the write still reports true, yet the next read still gives 1.
    EXPECT_TRUE(WriteLastSequenceNumber(programFile_, 24, 3));
    EXPECT_EQ(ReadNextSequenceNumber(programFile_, 24), 1);
    // A path inside a folder that does not exist makes the write return false rather than raise.
    EXPECT_FALSE(WriteLastSequenceNumber(registry_.filePath("missing/folder/x.ini"), 1, 3));
}

TEST_F(ReportDefaultsTest, shouldRecordNamesPerKindWord) {
    EXPECT_FALSE(IsNameRecorded(programFile_, "CIR1", "Construct"));
    RecordName(programFile_, "CIR1", "Construct");
    // A record is the value "1" under the name followed by the kind word, in section
    // SupportFunctions.
    EXPECT_EQ(ReadIniString(programFile_, "SupportFunctions", "CIR1Construct"), "1");
    EXPECT_TRUE(IsNameRecorded(programFile_, "CIR1", "Construct"));
    EXPECT_FALSE(IsNameRecorded(programFile_, "CIR1", "Measure"));
    // Lookup needs the exact name and kind: CIR1 with Measure, or CIR with Construct, finds
    // nothing.
    EXPECT_FALSE(IsNameRecorded(programFile_, "CIR", "Construct"));
    // The stored value is trimmed before the check, so " 1 " counts and "0" does not.
    WriteIniString(programFile_, "SupportFunctions", "CIR2Construct", " 1 ");
    EXPECT_TRUE(IsNameRecorded(programFile_, "CIR2", "Construct"));
    WriteIniString(programFile_, "SupportFunctions", "CIR3Construct", "0");
    EXPECT_FALSE(IsNameRecorded(programFile_, "CIR3", "Construct"));
    // An empty name records under the kind word alone; a failed write is silent.
    RecordName(programFile_, "", "Construct");
    EXPECT_TRUE(IsNameRecorded(programFile_, "", "Construct"));
    // Must return without raising although the write fails.
    RecordName(registry_.filePath("missing/folder/x.ini"), "A", "Construct");
}

TEST_F(ReportDefaultsTest, shouldStartAnEmptyHistoryAndCreateItsKeyOnFirstUse) {
    EXPECT_TRUE(LoadIdHistory().empty());
    std::vector<std::string> history;
    // The first update creates Common\ISData, stores the text in slot MRU00 and puts it into the
    // caller's list.
    UpdateIdHistory(history, "Batch 7");
    EXPECT_EQ(history, (std::vector<std::string>{"Batch 7"}));
    EXPECT_EQ(mru(0), "Batch 7");
    EXPECT_EQ(LoadIdHistory(), history);
}

TEST_F(ReportDefaultsTest, shouldKeepTwentyOneEntriesAndTheOrderOfKnownTexts) {
    std::vector<std::string> history;
    // Writes the slots from MRU20 down to MRU00, so slot number and creation order run opposite
    // ways.
    for (int i = 20; i >= 0; --i) {
        char name[8];
        std::snprintf(name, sizeof name, "MRU%02d", i);
        set("Common\\ISData", name, "T" + std::to_string(i));
    }
    // Stored newest last here, so listing order is what the history follows.
    history = LoadIdHistory();
    ASSERT_EQ(history.size(), 21u);
    EXPECT_EQ(history.front(), "T20");

    std::vector<std::string> ordered;
    for (int i = 0; i <= 20; ++i) ordered.push_back("T" + std::to_string(i));
    // A text already in the list keeps its place: T5 stays at index 5 and slot MRU00 still holds
    // T0.
    UpdateIdHistory(ordered, "T5");
    EXPECT_EQ(ordered.size(), 21u);
    EXPECT_EQ(ordered[5], "T5");
    EXPECT_EQ(mru(0), "T0");

    // A new text goes to the front and the list stays at 21 entries: MRU00 gets New, T0 moves to
    // MRU01 and T20 drops off, leaving T19 in MRU20.
    UpdateIdHistory(ordered, "New");
    ASSERT_EQ(ordered.size(), 21u);
    EXPECT_EQ(mru(0), "New");
    EXPECT_EQ(mru(20), "T19");
    EXPECT_EQ(mru(1), "T0");
}

TEST_F(ReportDefaultsTest, shouldCutHistoryTextsToSeventyFiveCharacters) {
    std::string longText(80, 'a');
    std::string umlauts;
    // Each two-byte UTF-8 sequence is one character, so these values show whether the cut counts
    // characters or bytes.
    for (int i = 0; i < 80; ++i) umlauts += "\xC3\xA4";  // a-umlaut, two bytes each
    set("Common\\ISData", "MRU00", longText);
    set("Common\\ISData", "MRU01", umlauts.substr(0, 100));
    auto history = LoadIdHistory();
    ASSERT_EQ(history.size(), 2u);
    // 80 ASCII characters are cut to the first 75.
    EXPECT_EQ(history[0], std::string(75, 'a'));
    // 100 bytes are 50 characters, under the limit, so nothing is cut.
    EXPECT_EQ(QString::fromStdString(history[1]).size(), 50);
    set("Common\\ISData", "MRU01", umlauts.substr(0, 160));
    // 255 bytes and more are not listed by the registry; 160 bytes are 80 characters.
    history = LoadIdHistory();
    EXPECT_EQ(QString::fromStdString(history[1]).size(), 75);
    // 80 characters are cut to 75, which is the first 150 bytes; a cut at 75 bytes would split a
    // character.
    EXPECT_EQ(history[1], umlauts.substr(0, 150));
}

// A fresh installation imports the shipped settings: every report then opens for the reference
// host's operator, whatever the feature type, and shows columns and rows.
TEST_F(ReportDefaultsTest, shouldOpenEveryTypeWithTheShippedSettings) {
    test::ImportShippedReportDefaults();
    // The codes include type 29, which reads its rows from the base key instead of a type subkey.
    std::vector<int16_t> types = {1, 2, 3, 4, 7, 10, 13, 16, 19, 20, 23, 26, 5001, 5002, 5003, 29};
    for (int16_t type : types) {
        for (bool limit : {false, true}) {
            RptResults layout;
            ColumnHeaders headers;
            ReportHeadings h;
            ASSERT_NO_THROW(h = LoadReportDefaults({userKey, type, 2, limit}, {}, layout, headers))
                << type;
            EXPECT_TRUE(h.showValues);
            EXPECT_GT(layout.RowsSelected(), 0) << type;
            // With the shipped lists header 0 holds column 0 in every type and mode.
            EXPECT_EQ(headers[0], 0) << type;
            // Every stored token names a row or column: nothing was skipped.
            RegEntry reg;
            std::string word = ReportTypeWord(type);
            // Reopens the key the rows were read from, the type subkey or the base key, to count
            // its tokens.
            reg.OpenKey(base + (word.empty() ? "" : "\\" + word));
            EXPECT_EQ(static_cast<size_t>(layout.RowsSelected()),
                      SplitReportList(reg.GetString("Rows")).size())
                << type;
            reg.OpenKey(base + "\\Columns");
            // The headers in use must match the token count of the mode's column list, so no token
            // was unknown or repeated.
            EXPECT_EQ(static_cast<size_t>(std::count_if(headers.begin(), headers.end(),
                                                        [](int16_t c) { return c >= 0; })),
                      SplitReportList(reg.GetString(limit ? "Limit" : "Bilateral")).size());
        }
    }
}

}  // namespace
}  // namespace quorbel
