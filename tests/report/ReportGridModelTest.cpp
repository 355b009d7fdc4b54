/*
 * Checks ReportGridModel, which shows a report data table of DA rows and value columns as grid
 * cells, formats and parses cell text, and sends edits to a host. Tests select rows in an
 * RptResults layout and fill ColumnHeaders, and the grid reads both whenever it builds visible
 * rows. FakeHost keeps the table, logs instructions and computes deviations on DT; FakeGeometry
 * gives fixed positions, direction and sizes for prefilling nominals. commitCell writes the host
 * table, sends DT, reads results back into the grid's working copy and reports each changed DA to
 * the commit observer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "ProcessLocale.h"
#include "TestGuards.h"
#include "report/ReportGridModel.h"
#include "services/modStringRes.h"

namespace quorbel {
namespace {

// A host that keeps a report data table and computes deviations on "DT n"; instructions listed
// in `failing` leave a non-zero status.
class FakeHost : public ReportGridHost {
  public:
    // Table columns are 0 actual, 1 nominal, 2 plus tolerance, 3 minus tolerance, 4 deviation and
    // 5 out of tolerance, as the DT handling below uses them.
    double value(int16_t da, int16_t c) override { return s[da][c]; }
    void setValue(int16_t da, int16_t c, double v) override {
        s[da][c] = v;
        // Every write is logged so tests can prove that nothing reached the host.
        writes.push_back({da, c});
    }
    void send(const std::string& instruction) override {
        sent.push_back(instruction);
        // An instruction listed in failing gives status 3; others give 0 and, for DT, compute the
        // row.
        status_ = failing.count(instruction) ? 3 : 0;
        if (status_ == 0 && instruction.rfind("DT ", 0) == 0) {
            // The DA index follows "DT "; e.g. DT 2 with actual 10.2 and nominal 10.5 gives
            // deviation -0.3, and since 0.3 exceeds the minus tolerance 0.1 the row becomes out of
            // tolerance.
            int da = std::stoi(instruction.substr(3));
            s[da][4] = s[da][0] - s[da][1];
            s[da][5] = (s[da][4] > s[da][2] || -s[da][4] > s[da][3]) ? 1 : 0;
            // DA 9 also changes its plus tolerance so tests can see the grid re-read that row
            // after DT 9.
            if (da == 9)
                s[9][2] = 0.25;
        }
    }
    int16_t status() override { return status_; }
    bool limitTolerancing() override { return limit; }

    ReportData s{};
    std::vector<std::string> sent;
    std::vector<std::pair<int16_t, int16_t>> writes;
    std::set<std::string> failing;
    bool limit = false;

  private:
    int16_t status_ = 0;
};

class FakeGeometry : public FeatureGeometry {
  public:
    bool autoMode() override { return automatic; }
    bool teachMode() override { return teach; }
    bool stepCylinder() override { return step; }
    // Fixed values let prefill results be checked: first position (1, 2, 3), third (7, 8, 9),
    // direction (0, 0.6, 0.8), diameters 20 and 12, offset 4.5.
    std::array<double, 3> firstPosition() override { return {1, 2, 3}; }
    std::array<double, 3> thirdPosition() override { return {7, 8, 9}; }
    std::array<double, 3> directionVector() override { return {0, 0.6, 0.8}; }
    double diameter() override { return 20; }
    double diameter2() override { return 12; }
    double offset() override { return 4.5; }
    // Defaults are automatic mode without teach or step, the case in which prefill writes
    // nominals.
    bool automatic = true;
    bool teach = false;
    bool step = false;
};

class ReportGridModelTest : public ::testing::Test {
  protected:
    // layout and headers are declared before grid, so they exist when it is built; later changes
    // to either show in its next visibleRows call.
    ReportGridModelTest() : grid(layout, headers) {
        SetProgramDirectory("");
        headers = {0, 1, 2, 3, 4, 5};
        for (int16_t c : headers) layout.SetColSelected(c, true);
        // Four decimals is what the cells of row X show below.
        grid.setDecimals(4, 2);
        // Records each DA index the grid reports after a commit, in order.
        grid.observeCommits([this](int16_t da) { changed.push_back(da); });
    }
    void selectRows(const std::vector<std::string>& mnemonics) {
        int16_t order = 0;
        for (const auto& m : mnemonics) {
            int16_t index = layout.RowMnemonicToIndex(m);
            layout.SetRowSelected(index, true);
            layout.SetRowOrder(index, order++);
        }
    }
    std::vector<std::string> rows() {
        std::vector<std::string> result;
        for (int16_t order = 0; order < layout.RowsSelected(); ++order)
            result.push_back(layout.GetRowMnemonic(layout.RowOrderToIndex(order)));
        return result;
    }

    StringLanguage english;
    RptResults layout;
    ColumnHeaders headers;
    ReportGridModel grid;
    FakeHost host;
    std::vector<int16_t> changed;  // the DA indexes the grid reported changed, in order
};

TEST_F(ReportGridModelTest, shouldFormatValuesWithTheDecimalsOfTheirKindAndTheLocale) {
    struct Case {
        double value;
        int16_t da;
        const char* english;
        const char* german;
    };
    // DA 2, 3 and 5 get the first decimals count (4), DA 1 and 7 the second (2); -0.00001 rounds
    // to zero and shows no minus sign, and no group separators are added.
    const std::vector<Case> cases = {
        {10, 2, "10.0000", "10,0000"},     {0.5, 2, "0.5000", "0,5000"},
        {-0.25, 5, "-0.2500", "-0,2500"},  {12345.678, 3, "12345.6780", "12345,6780"},
        {30.126, 1, "30.13", "30,13"},     {30.126, 7, "30.13", "30,13"},
        {-0.00001, 2, "0.0000", "0,0000"},
    };
    for (const auto& c : cases) {
        {
            test::ProcessLocale english("en_US");
            EXPECT_EQ(FormatValue(c.value, c.da, 4, 2), c.english);
        }
        test::ProcessLocale german("de_DE");
        EXPECT_EQ(FormatValue(c.value, c.da, 4, 2), c.german);
    }
    test::ProcessLocale english("en_US");
    // With zero decimals 7.6 rounds to 8 and the decimal point stays.
    EXPECT_EQ(FormatValue(7.6, 2, 0, 0), "8.");
}

TEST_F(ReportGridModelTest, shouldParseByTheLocaleAndGiveZeroForNonNumbers) {
    const std::vector<std::pair<const char*, double>> english = {
        {"10.5", 10.5}, {"", 0}, {"abc", 0}, {"-.05", -0.05}, {" 3 ", 3}, {"1-2", 0}};
    test::ProcessLocale en("en_US");
    for (const auto& [text, value] : english) EXPECT_DOUBLE_EQ(ParseValue(text), value) << text;
    // Under German the comma is the decimal separator.
    test::ProcessLocale de("de_DE");
    EXPECT_DOUBLE_EQ(ParseValue("10,5"), 10.5);
    EXPECT_DOUBLE_EQ(ParseValue("-0,02"), -0.02);
}

TEST_F(ReportGridModelTest, shouldWriteInstructionNumbersWithoutLeadingZero) {
    // Instruction numbers use a point, no exponent and the shortest digits that read back to the
    // value, drop the zero before the point and write minus zero as 0.
    const std::vector<std::pair<double, const char*>> cases = {{10.5, "10.5"},
                                                               {0.05, ".05"},
                                                               {-0.05, "-.05"},
                                                               {0, "0"},
                                                               {-0.0, "0"},
                                                               {12, "12"},
                                                               {-3.25, "-3.25"},
                                                               {0.1 + 0.2, ".30000000000000004"},
                                                               {1e20, "100000000000000000000"},
                                                               {1e-05, ".00001"},
                                                               {-2.5e-7, "-.00000025"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(InstructionNumber(value), text) << value;
}

// Qt sets the C library's locale from the environment: a German or Hebrew process must still
// show the operator's format in the cells and send the host's format in instructions.
TEST_F(ReportGridModelTest, shouldShowAndSendNumbersWhateverTheProcessLocale) {
    struct Case {
        const char* locale;
        const char* nominal;
        const char* negative;
    };
    // Cells show a point under Hebrew and a comma under German, while instruction numbers are the
    // same in all three.
    for (const Case& c : {Case{"de_DE", "10,5000", "-0,2500"}, Case{"he_IL", "10.5000", "-0.2500"},
                          Case{"en_US", "10.5000", "-0.2500"}}) {
        test::ProcessLocale process(c.locale);
        EXPECT_EQ(FormatValue(10.5, 2, 4, 2), c.nominal) << c.locale;
        EXPECT_EQ(FormatValue(-0.25, 2, 4, 2), c.negative) << c.locale;
        EXPECT_DOUBLE_EQ(ParseValue(c.nominal), 10.5) << c.locale;
        EXPECT_DOUBLE_EQ(ParseValue(c.negative), -0.25) << c.locale;
        EXPECT_EQ(InstructionNumber(10.5), "10.5") << c.locale;
        EXPECT_EQ(InstructionNumber(-0.05), "-.05") << c.locale;
        EXPECT_EQ(InstructionNumber(1e20), "100000000000000000000") << c.locale;
    }
}

// A value too long for a cell shows in exponent form, which reads back as the same value, so
// that leaving the cell unchanged commits nothing.
TEST_F(ReportGridModelTest, shouldShowHugeValuesInExponentFormThatFitsTheCell) {
    test::ProcessLocale en("en_US");
    // The mantissa keeps the four decimals of the kind.
    EXPECT_EQ(FormatValue(1e20, 2, 4, 2), "1.0000E+20");
    EXPECT_EQ(FormatValue(-123456789.5, 2, 4, 2), "-1.2346E+08");
    // A twelve-character text still fits and stays in fixed form.
    EXPECT_EQ(FormatValue(1234567.5, 2, 4, 2), "1234567.5000");
    {
        test::ProcessLocale de("de_DE");
        EXPECT_EQ(FormatValue(1e20, 2, 4, 2), "1,0000E+20");
        EXPECT_DOUBLE_EQ(ParseValue("1,0000E+20"), 1e20);
    }
    selectRows({"X"});
    grid.working()[2][1] = 1e20;
    host.s[2][1] = 1e20;
    // Commits the cell's own shown text: it parses back to exactly 1e20, so no DT 2 is sent.
    grid.commitCell(1, grid.visibleRows()[0].cells[1].text, host);
    EXPECT_EQ(grid.working()[2][1], 1e20);
    EXPECT_TRUE(std::find(host.sent.begin(), host.sent.end(), "DT 2") == host.sent.end());
}

TEST_F(ReportGridModelTest, shouldShowCellsByColumnAndRowKind) {
    test::ProcessLocale en("en_US");
    selectRows({"X", "FM"});
    // Row X (DA 2) has out of tolerance 1, so it shows red; FM (DA 13) gets only a plus tolerance.
    grid.working()[2] = {10, 9.5, 0.1, 0.1, 0.5, 1};
    grid.working()[13] = {0.3, 0, 0.05, 0, 0, 0};
    auto rows = grid.visibleRows();
    EXPECT_EQ(rows[0].header, "X:");
    EXPECT_TRUE(rows[0].red);
    std::vector<std::string> texts;
    std::vector<bool> editable;
    for (const auto& cell : rows[0].cells) {
        texts.push_back(cell.text);
        editable.push_back(cell.editable);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"10.0000", "9.5000", "0.1000", "0.1000", "0.5000",
                                               "1.0000"}));
    // Only the nominal and the two tolerances are editable; actual, deviation and out of tolerance
    // are locked.
    EXPECT_EQ(editable, (std::vector<bool>{false, true, true, true, false, false}));
    // Tolerance-only row: no actual, only the plus tolerance editable.
    EXPECT_EQ(rows[1].header, "FM:");
    EXPECT_FALSE(rows[1].red);
    EXPECT_EQ(rows[1].cells[0].text, "");
    EXPECT_EQ(rows[1].cells[1].text, "");
    EXPECT_FALSE(rows[1].cells[1].editable);
    EXPECT_TRUE(rows[1].cells[2].editable);
    EXPECT_EQ(rows[1].cells[2].text, "0.0500");
    EXPECT_FALSE(rows[1].cells[3].editable);
    // Empty rows below.
    EXPECT_EQ(rows[2].rowIndex, -1);
    EXPECT_EQ(rows[2].header, "Unused:");
    EXPECT_FALSE(rows[2].cells[2].editable);
    // Blank and unused headers give locked empty cells.
    headers = {6, -1, 2, 6, 6, 6};
    rows = grid.visibleRows();
    EXPECT_EQ(rows[0].cells[0].text, "");
    EXPECT_FALSE(rows[0].cells[1].editable);
    // Header 2 still holds column 2, the plus tolerance, which stays editable.
    EXPECT_TRUE(rows[0].cells[2].editable);
}

TEST_F(ReportGridModelTest, shouldKeepTheScrollRangeSoThatAnEmptyRowIsReachable) {
    // With five rows the maximum is 2, three fewer than the rows; up to three rows it is 0.
    const std::vector<std::pair<std::vector<std::string>, int16_t>> cases = {
        {{}, 0}, {{"X", "Y"}, 0}, {{"X", "Y", "Z"}, 0}, {{"X", "Y", "Z", "DI", "FM"}, 2}};
    for (const auto& [selected, maximum] : cases) {
        RptResults fresh;
        layout = fresh;
        selectRows(selected);
        EXPECT_EQ(grid.scrollMaximum(), maximum);
    }
    // At position 2 the window starts at Z, so FM is the third visible row and the fourth is
    // empty.
    grid.setScrollPosition(2);
    auto rows = grid.visibleRows();
    EXPECT_EQ(rows[2].header, "FM:");
    EXPECT_EQ(rows[3].rowIndex, -1);
    // Removing rows drops the position to the new maximum.
    layout.SetRowSelected(layout.RowMnemonicToIndex("FM"), false);
    layout.SetRowSelected(layout.RowMnemonicToIndex("DI"), false);
    // Three rows are left, so the maximum drops to 0; the first call moves the position and
    // returns true, the second has nothing to change.
    EXPECT_TRUE(grid.clampScroll());
    EXPECT_EQ(grid.scrollPosition(), 0);
    EXPECT_FALSE(grid.clampScroll());
}

TEST_F(ReportGridModelTest, shouldCommitANominalOnceAndUpdateThePositionRow) {
    test::ProcessLocale en("en_US");
    selectRows({"X"});
    // Actual 10.2, nominal 10 and tolerances 0.1; the working copy starts equal to the host table.
    host.s[2] = {10.2, 10, 0.1, 0.1, 0, 0};
    grid.working()[2] = host.s[2];
    grid.commitCell(1, "10.5", host);
    // DT 2 for the edited row, then DT 9 for the position row; both rows are read back and
    // reported in that order.
    EXPECT_EQ(host.sent, (std::vector<std::string>{"DT 2", "DT 9"}));
    EXPECT_DOUBLE_EQ(host.s[2][1], 10.5);
    EXPECT_DOUBLE_EQ(grid.working()[2][1], 10.5);
    // 10.2 - 10.5 = -0.3, beyond the minus tolerance 0.1, so out of tolerance becomes 1.
    EXPECT_NEAR(grid.working()[2][4], -0.3, 1e-12);
    EXPECT_EQ(grid.working()[2][5], 1);
    EXPECT_DOUBLE_EQ(grid.working()[9][2], 0.25);
    EXPECT_EQ(changed, (std::vector<int16_t>{2, 9}));
    EXPECT_TRUE(grid.visibleRows()[0].red);
    // The same text again: only the position row's instruction.
    host.sent.clear();
    // "10.5000" parses to the working value, so nothing is written for X.
    grid.commitCell(1, "10.5000", host);
    EXPECT_EQ(host.sent, (std::vector<std::string>{"DT 9"}));
    // Leaving the actual cell of X, unchanged, still updates the position.
    host.sent.clear();
    grid.commitCell(0, "whatever", host);
    EXPECT_EQ(host.sent, (std::vector<std::string>{"DT 9"}));
}

TEST_F(ReportGridModelTest, shouldMakePlusToleranceSymmetricOnlyUnderBilateralTolerancing) {
    test::ProcessLocale en("en_US");
    selectRows({"R"});
    // Row R is DA 0; its minus tolerance starts at 0.01 in both tables.
    for (bool limit : {false, true}) {
        host = FakeHost();
        host.limit = limit;
        grid.working()[0] = {};
        grid.working()[0][3] = 0.01;
        host.s[0] = grid.working()[0];
        grid.commitCell(2, "0.02", host);
        EXPECT_DOUBLE_EQ(grid.working()[0][2], 0.02) << limit;
        // Bilateral copies the new plus tolerance into the minus tolerance of both tables, limit
        // mode leaves it at 0.01; for row R only DT 0 is sent.
        EXPECT_DOUBLE_EQ(grid.working()[0][3], limit ? 0.01 : 0.02) << limit;
        EXPECT_DOUBLE_EQ(host.s[0][3], limit ? 0.01 : 0.02) << limit;
        EXPECT_EQ(host.sent, (std::vector<std::string>{"DT 0"})) << limit;
    }
}

TEST_F(ReportGridModelTest, shouldKeepTheWorkingCopyWhenTheHostRefusesTheDeviation) {
    test::ProcessLocale en("en_US");
    selectRows({"Y"});
    // Both DT instructions fail, so the grid keeps its working copy and reports no change,
    // although the host table already holds the new value.
    host.failing = {"DT 3", "DT 9"};
    grid.commitCell(3, "0.5", host);
    EXPECT_DOUBLE_EQ(host.s[3][3], 0.5);        // written into the host's table
    EXPECT_DOUBLE_EQ(grid.working()[3][3], 0);  // but not taken
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(host.sent, (std::vector<std::string>{"DT 3", "DT 9"}));
}

TEST_F(ReportGridModelTest, shouldCommitNothingFromEmptyRowsLockedCellsOrNonNumbers) {
    test::ProcessLocale en("en_US");
    // FM is DA 13, whose nominal and minus cells are locked.
    selectRows({"FM"});
    grid.commitCell(1, "", host);  // nominal of a tolerance-only row: locked, empty
    grid.commitCell(3, "", host);
    grid.commitCell(6, "5", host);  // empty row
    grid.commitCell(4, "5", host);  // deviation
    EXPECT_TRUE(host.sent.empty());
    EXPECT_TRUE(host.writes.empty());
    // Text that is not a number commits as 0.
    grid.working()[13][2] = 0.1;
    host.s[13][2] = 0.1;
    // "x" parses to 0, which differs from 0.1, so it is written and DT 13 sent.
    grid.commitCell(2, "x", host);
    EXPECT_DOUBLE_EQ(grid.working()[13][2], 0);
    EXPECT_DOUBLE_EQ(host.s[13][2], 0);
    EXPECT_EQ(host.sent, (std::vector<std::string>{"DT 13"}));
}

TEST_F(ReportGridModelTest, shouldPrefillNominalsByFeatureTypeRules) {
    struct Case {
        int16_t type;
        bool step;
        std::vector<std::pair<int16_t, double>> nominals;
    };
    // Each case lists DA and nominal: DA 2 to 4 take a position, 14 to 16 the direction, 5 and 6 a
    // diameter and its half, 7 the offset. Type 10 in step mode uses the third position and the
    // second diameter (12, 6), type 12 in step mode negates the direction, and type 17 puts 24 and
    // 12 in DA 5 and 6 and 20 in DA 17.
    const std::vector<Case> cases = {
        {1, false, {{2, 1}, {3, 2}, {4, 3}}},
        {2, false, {{14, 0}, {15, 0.6}, {16, 0.8}}},
        {3, false, {{2, 1}, {3, 2}, {4, 3}, {14, 0}, {15, 0.6}, {16, 0.8}}},
        {5, false, {{2, 1}, {3, 2}, {4, 3}, {5, 20}, {6, 10}}},
        {10, false, {{14, 0}, {15, 0.6}, {16, 0.8}, {5, 20}, {6, 10}}},
        {10, true, {{2, 7}, {3, 8}, {4, 9}, {14, 0}, {15, 0.6}, {16, 0.8}, {5, 12}, {6, 6}}},
        {12, true, {{2, 1}, {3, 2}, {4, 3}, {14, 0}, {15, -0.6}, {16, -0.8}, {5, 20}, {6, 10}}},
        {13, false, {{14, 0}, {15, 0.6}, {16, 0.8}, {7, 4.5}}},
        {17, false, {{2, 1}, {3, 2}, {4, 3}, {5, 24}, {6, 12}, {7, 4.5}, {17, 20}}},
        {21, false, {{5, 20}, {6, 10}}},
        {19, false, {}},
    };
    for (const auto& c : cases) {
        host = FakeHost();
        grid.working() = ReportData{};
        FakeGeometry geometry;
        geometry.step = c.step;
        // Writes each nominal into both tables, then sends 18 DT instructions from DT 0 to DT 17
        // and reads deviations back.
        grid.prefillNominals(c.type, geometry, host);
        ReportData expected{};
        for (auto [da, v] : c.nominals) expected[da][1] = v;
        for (int16_t da = 0; da < reportDataRows; ++da) {
            EXPECT_DOUBLE_EQ(grid.working()[da][1], expected[da][1]) << c.type << " DA " << da;
            EXPECT_DOUBLE_EQ(host.s[da][1], expected[da][1]) << c.type << " DA " << da;
            // Deviations read back after each instruction.
            EXPECT_DOUBLE_EQ(grid.working()[da][4], -expected[da][1]) << c.type << " DA " << da;
        }
        ASSERT_EQ(host.sent.size(), 18u);
        EXPECT_EQ(host.sent.front(), "DT 0");
        EXPECT_EQ(host.sent.back(), "DT 17");
    }
}

TEST_F(ReportGridModelTest, shouldPrefillNothingOutsideAutomaticModeButStillAskDeviations) {
    // Manual mode, and automatic mode with teach on, both skip the writes.
    for (auto [automatic, teach] : {std::pair{false, false}, std::pair{true, true}}) {
        host = FakeHost();
        host.failing = {"DT 4"};
        // DT 4 fails while the host holds 99 as deviation; the grid must not read it back, so its
        // deviation stays 0.
        host.s[4][4] = 99;
        grid.working() = ReportData{};
        FakeGeometry geometry;
        geometry.automatic = automatic;
        geometry.teach = teach;
        grid.prefillNominals(1, geometry, host);
        EXPECT_TRUE(host.writes.empty());
        EXPECT_EQ(host.sent.size(), 18u);
        EXPECT_EQ(grid.working()[4][4], 0);  // refused: not read back
    }
}

TEST_F(ReportGridModelTest, shouldOfferUnselectedRowsAndMoveChosenRows) {
    selectRows({"X", "Y", "Z"});
    // The list for row Y offers Y and the unselected mnemonics but no other selected row, with
    // Unused last.
    auto entries = grid.rowListEntries(layout.RowMnemonicToIndex("Y"));
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "Y"), 1);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "X"), 0);
    EXPECT_EQ(entries.back(), "Unused");
    EXPECT_EQ(entries.size(), 19u);

    // The unused text in the list of the second of three rows.
    grid.chooseRow(1, layout.RowMnemonicToIndex("Y"), "Unused");
    EXPECT_EQ(rows(), (std::vector<std::string>{"X", "Z"}));
    // Y is moved to order 19, behind every order in use.
    EXPECT_EQ(layout.RowOrderToIndex(19), layout.RowMnemonicToIndex("Y"));
    // A new row into the empty visible row 2.
    grid.chooseRow(2, -1, "DI");
    EXPECT_EQ(rows(), (std::vector<std::string>{"X", "Z", "DI"}));
    // Replacing Z by K keeps its place.
    grid.chooseRow(1, layout.RowMnemonicToIndex("Z"), "K");
    EXPECT_EQ(rows(), (std::vector<std::string>{"X", "K", "DI"}));
}

// A row chosen in an empty header behind an empty one joins the selected rows without a gap, so
// that the rows at orders 0 to RowsSelected - 1 are exactly the ones chosen.
TEST_F(ReportGridModelTest, shouldKeepChosenRowsTogetherWhenChosenBelowAGap) {
    selectRows({"DI", "FM"});
    // Visible row 3 lies below the empty visible row 2, yet X takes order 2.
    grid.chooseRow(3, -1, "X");
    EXPECT_EQ(rows(), (std::vector<std::string>{"DI", "FM", "X"}));
    const auto visible = grid.visibleRows();
    EXPECT_EQ(visible[2].header, "X:");
    EXPECT_EQ(visible[3].rowIndex, -1);
}

TEST_F(ReportGridModelTest, shouldOfferColumnsByTolerancingAndMarkChoices) {
    // Headers 0 and 1 hold columns 0 and 1, and only those two are selected.
    headers = {0, 1, -1, -1, -1, -1};
    for (int16_t c = 0; c < 7; ++c) layout.SetColSelected(c, c < 2);
    // Header 1's list offers its own Nominal and the other unselected bilateral columns, then
    // Blank and Unused; column 0, taken by header 0, is not offered.
    auto entries = grid.columnListEntries(1, false);
    EXPECT_EQ(entries, (std::vector<std::string>{"Nominal", "Plus Tol", "Minus Tol", "Deviation",
                                                 "Out Tol", "Blank", "Unused"}));
    // Limit tolerancing offers neither Nominal nor Deviation.
    auto limitEntries = grid.columnListEntries(-1, true);
    EXPECT_EQ(std::count(limitEntries.begin(), limitEntries.end(), "Nominal"), 0);
    EXPECT_EQ(std::count(limitEntries.begin(), limitEntries.end(), "Deviation"), 0);

    // Choosing a column deselects the old one (1) and selects the new one (4).
    grid.chooseColumn(1, "Deviation");
    EXPECT_EQ(headers[1], 4);
    EXPECT_FALSE(layout.GetColSelected(1));
    EXPECT_TRUE(layout.GetColSelected(4));
    grid.chooseColumn(1, "Unused");
    EXPECT_EQ(headers[1], -1);
    EXPECT_FALSE(layout.GetColSelected(4));
    // Blank (6) may be taken by several headers.
    grid.chooseColumn(2, "Blank");
    grid.chooseColumn(3, "Blank");
    EXPECT_EQ(headers[2], 6);
    EXPECT_EQ(headers[3], 6);
}

TEST_F(ReportGridModelTest, shouldAddPositionRowsOnTheNominalsPageAndRemoveThemAgain) {
    struct Case {
        std::string plane;
        bool mmc;
        std::vector<std::string> before;
        std::vector<std::string> nominals;
    };
    // With PS selected the nominals layout puts the plane's axis rows in plane order before PS,
    // and with mmc a DI row first; an axis row already selected is moved, not doubled, and without
    // PS the rows stay.
    const std::vector<Case> cases = {
        {"XY", true, {"PS"}, {"DI", "X", "Y", "PS"}},
        {"ZX", true, {"PS", "R"}, {"DI", "Z", "X", "PS", "R"}},
        {"ZX", false, {"X", "PS"}, {"Z", "X", "PS"}},
        {"XY", true, {"X", "Y"}, {"X", "Y"}},
    };
    for (const auto& c : cases) {
        RptResults fresh;
        layout = fresh;
        headers = {0, 4, -1, -1, -1, -1};
        selectRows(c.before);
        // The nominals layout shows nominal, plus and minus under the first three headers and
        // blanks after them.
        grid.enterNominalsLayout(true, c.plane, c.mmc);
        EXPECT_TRUE(grid.nominalsLayoutActive());
        EXPECT_EQ(rows(), c.nominals) << c.plane;
        EXPECT_EQ(headers, (ColumnHeaders{1, 2, 3, 6, 6, 6}));
        // Restoring brings back the rows and headers in use before the nominals layout.
        grid.restoreFormatLayout();
        EXPECT_FALSE(grid.nominalsLayoutActive());
        EXPECT_EQ(rows(), c.before) << c.plane;
        EXPECT_EQ(headers, (ColumnHeaders{0, 4, -1, -1, -1, -1}));
    }
}

}  // namespace
}  // namespace quorbel
