/*
 * Tests RptResults, the report's catalogue of twenty result rows and seven columns, together with
 * the module functions that give a feature type its section name and default feature name. Each
 * row has a display position, and the positions form a permutation: SetRowOrder moves one row and
 * shifts the rows in between. The tests check these moves against a plain list model, then bounds
 * handling, selection counting, the column titles in limit mode and exact mnemonic lookup.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <vector>

#include "ErrorNumber.h"
#include "TestGuards.h"
#include "automation/AutomationError.h"
#include "report/RptResults.h"
#include "report/modRptResults.h"
#include "services/modStringRes.h"

namespace quorbel {
namespace {

// Column titles come from the English tables in the program folder, where the suite runs.
class RptResultsTest : public ::testing::Test {
  protected:
    RptResultsTest() { SetProgramDirectory(""); }

    // Lives as long as the fixture, so every RptResults built in a test exists while it is held.
    StringLanguage english_;

    // Entry i is the position of row i, not the row at position i; RowOrderToIndex gives the
    // inverse.
    std::vector<int16_t> orders(const RptResults& r) {
        std::vector<int16_t> o;
        for (int16_t i = 0; i < r.RowCount(); ++i) o.push_back(r.GetRowOrder(i));
        return o;
    }
};

TEST_F(RptResultsTest, shouldStartWithTheCatalogueInIndexOrderAndNothingSelected) {
    RptResults r;
    EXPECT_EQ(r.RowCount(), 20);
    EXPECT_EQ(r.ColCount(), 7);
    EXPECT_EQ(r.RowsSelected(), 0);
    // Each primed row shares its DA index with the row before it, so from row 2 onward the DA
    // index lags the row index: A' at row 2 has 1, and DS at row 10 has 8.
    const std::vector<std::pair<const char*, int16_t>> rows = {
        {"R", 0},   {"A", 1},   {"A'", 1},  {"X", 2},  {"Y", 3},  {"Z", 4},   {"DI", 5},
        {"RD", 6},  {"AN", 7},  {"AN'", 7}, {"DS", 8}, {"PS", 9}, {"PE", 10}, {"PA", 11},
        {"RO", 12}, {"FM", 13}, {"I", 14},  {"J", 15}, {"K", 16}, {"MR", 17}};
    for (int16_t i = 0; i < 20; ++i) {
        EXPECT_EQ(r.GetRowMnemonic(i), rows[i].first);
        EXPECT_EQ(r.GetDAIndex(i), rows[i].second);
        EXPECT_EQ(r.RowOrderToIndex(i), i);
        EXPECT_FALSE(r.GetRowSelected(i));
    }
    // Positions outside 0..19 give -1 instead of raising an error.
    EXPECT_EQ(r.RowOrderToIndex(20), -1);
    EXPECT_EQ(r.RowOrderToIndex(-1), -1);
    const std::vector<std::pair<const char*, const char*>> columns = {
        {"A", "Actual"},    {"N", "Nominal"}, {"P", "Plus Tol"}, {"M", "Minus Tol"},
        {"D", "Deviation"}, {"O", "Out Tol"}, {"B", "Blank"}};
    for (int16_t i = 0; i < 7; ++i) {
        EXPECT_EQ(r.GetColMnemonic(i), columns[i].first);
        EXPECT_EQ(r.GetColName(i), columns[i].second);
        EXPECT_FALSE(r.GetColSelected(i));
        EXPECT_EQ(r.ColMnemonicToIndex(columns[i].first), i);
        EXPECT_EQ(r.ColNameToIndex(columns[i].second), i);
    }
}

TEST_F(RptResultsTest, shouldCloseUpOrOpenTheGapWhenMovingARow) {
    RptResults r;
    // Moving row 5 to the front pushes rows 0..4 down one position, and rows 6..19 keep their
    // places.
    r.SetRowOrder(5, 0);
    std::vector<int16_t> expected = {1, 2, 3, 4, 5, 0};
    for (int16_t i = 6; i < 20; ++i) expected.push_back(i);
    EXPECT_EQ(orders(r), expected);

    RptResults s;
    // Moving row 0 to the end closes its gap, so rows 1..19 each move up one position.
    s.SetRowOrder(0, 19);
    expected = {19};
    for (int16_t i = 1; i < 20; ++i) expected.push_back(i - 1);
    EXPECT_EQ(orders(s), expected);

    RptResults t;
    // Moving a row to its own position is a no-op, so the order stays the identity.
    t.SetRowOrder(7, 7);
    EXPECT_EQ(orders(t), orders(RptResults()));
}

TEST_F(RptResultsTest, shouldKeepOrdersAPermutationUnderAnySequenceOfMoves) {
    // Reference: the report as a list of row indexes, a move takes a row out and puts it back
    // at its new position.
    std::mt19937 random(4711);
    // The fixed seed makes any failing run and step reproducible.
    std::uniform_int_distribution<int> any(0, 19);
    for (int run = 0; run < 50; ++run) {
        RptResults r;
        std::vector<int16_t> list(20);
        std::iota(list.begin(), list.end(), 0);
        for (int step = 0; step < 200; ++step) {
            auto index = static_cast<int16_t>(any(random));
            auto newOrder = static_cast<int16_t>(any(random));
            r.SetRowOrder(index, newOrder);
            list.erase(std::find(list.begin(), list.end(), index));
            // This mirrors one move: with list 0..19, moving row 5 to position 0 gives
            // [5,0,1,2,3,4,6,...], which matches the first case of the previous test.
            list.insert(list.begin() + newOrder, index);

            std::vector<int16_t> o = orders(r);
            std::vector<int16_t> sorted = o;
            std::sort(sorted.begin(), sorted.end());
            std::vector<int16_t> identity(20);
            std::iota(identity.begin(), identity.end(), 0);
            // Sorting the positions must give 0..19, so no two rows ever share a position.
            ASSERT_EQ(sorted, identity) << "run " << run << " step " << step;
            for (int16_t pos = 0; pos < 20; ++pos)
                ASSERT_EQ(r.RowOrderToIndex(pos), list[pos]) << "run " << run << " step " << step;
        }
    }
}

TEST_F(RptResultsTest, shouldRefuseMovesOutsideTheTableWithoutMovingAnything) {
    RptResults r;
    // The starting order is not the identity, so a refused move that reset the order would also be
    // caught.
    r.SetRowOrder(3, 10);
    const std::vector<int16_t> before = orders(r);
    // Each pair is a row index and a new position; the cases cover a position above 19, a negative
    // position, and a row index outside the table.
    const std::vector<std::pair<int16_t, int16_t>> moves = {
        {3, 20}, {3, -1}, {0, 25}, {20, 0}, {-1, 5}};
    for (const auto& move : moves) {
        // No structured binding: clang 14 cannot capture one in a lambda.
        const int16_t index = move.first;
        const int16_t newOrder = move.second;
        EXPECT_EQ(test::ErrorNumberOf([&] { r.SetRowOrder(index, newOrder); }),
                  err::SubscriptOutOfRange)
            << index << " -> " << newOrder;
        EXPECT_EQ(orders(r), before);
    }
}

// Row selection and DA index accept bad indexes quietly, returning false, doing nothing, or
// returning -1. Row mnemonic and row order raise SubscriptOutOfRange, and so does every column
// accessor.
TEST_F(RptResultsTest, shouldGuardOnlyTheMembersThatPromiseIt) {
    RptResults r;
    for (int16_t bad : {int16_t(-1), int16_t(20)}) {
        EXPECT_FALSE(r.GetRowSelected(bad));
        EXPECT_NO_THROW(r.SetRowSelected(bad, true));
        EXPECT_EQ(r.GetDAIndex(bad), -1);
        EXPECT_EQ(test::ErrorNumberOf([&] { r.GetRowMnemonic(bad); }), err::SubscriptOutOfRange);
        EXPECT_EQ(test::ErrorNumberOf([&] { r.GetRowOrder(bad); }), err::SubscriptOutOfRange);
    }
    // The SetRowSelected calls on bad indexes selected nothing.
    EXPECT_EQ(r.RowsSelected(), 0);
    for (int16_t bad : {int16_t(-1), int16_t(7)}) {
        EXPECT_EQ(test::ErrorNumberOf([&] { r.GetColMnemonic(bad); }), err::SubscriptOutOfRange);
        EXPECT_EQ(test::ErrorNumberOf([&] { r.GetColName(bad); }), err::SubscriptOutOfRange);
        EXPECT_EQ(test::ErrorNumberOf([&] { r.GetColSelected(bad); }), err::SubscriptOutOfRange);
        EXPECT_EQ(test::ErrorNumberOf([&] { r.SetColSelected(bad, true); }),
                  err::SubscriptOutOfRange);
    }
}

TEST_F(RptResultsTest, shouldCountSelectedRowsAndNeverSelectTheBlankColumn) {
    RptResults r;
    r.SetRowSelected(3, true);
    r.SetRowSelected(9, true);
    // Selecting a row that is already selected does not count it again; RowsSelected counts rows,
    // not calls.
    r.SetRowSelected(3, true);
    EXPECT_EQ(r.RowsSelected(), 2);
    r.SetRowSelected(9, false);
    EXPECT_EQ(r.RowsSelected(), 1);
    EXPECT_TRUE(r.GetRowSelected(3));

    // Column 6 is the Blank column and stays unselected even when set, while column 2 selects
    // normally.
    r.SetColSelected(6, true);
    EXPECT_FALSE(r.GetColSelected(6));
    r.SetColSelected(2, true);
    EXPECT_TRUE(r.GetColSelected(2));
}

TEST_F(RptResultsTest, shouldTitleColumnsTwoAndThreeAsLimitsInLimitMode) {
    RptResults r;
    // In mode 1, columns 2 and 3 take their limit titles and column 1 keeps its usual title. The
    // tolerance titles of columns 2 and 3 then match no column.
    r.TolMode(1);
    EXPECT_EQ(r.GetColName(2), GetResString(121063));
    EXPECT_EQ(r.GetColName(3), GetResString(121064));
    EXPECT_EQ(r.GetColName(1), GetResString(121051));
    EXPECT_EQ(r.ColNameToIndex(GetResString(121052)), -1);
    EXPECT_EQ(r.ColNameToIndex(GetResString(121053)), -1);
    EXPECT_EQ(r.ColNameToIndex(GetResString(121063)), 2);
    EXPECT_EQ(r.ColNameToIndex(GetResString(121064)), 3);
    // Going back to mode 0 brings back the tolerance titles, and the limit titles stop matching.
    r.TolMode(0);
    EXPECT_EQ(r.ColNameToIndex(GetResString(121052)), 2);
    EXPECT_EQ(r.ColNameToIndex(GetResString(121063)), -1);
}

TEST_F(RptResultsTest, shouldFindMnemonicsExactly) {
    RptResults r;
    // Lookups are case-sensitive and match the whole mnemonic: "x" and "b" miss, "A'" finds row 2
    // rather than "A", and an empty mnemonic finds nothing.
    EXPECT_EQ(r.RowMnemonicToIndex("x"), -1);
    EXPECT_EQ(r.RowMnemonicToIndex("X"), 3);
    EXPECT_EQ(r.RowMnemonicToIndex("AN'"), 9);
    EXPECT_EQ(r.RowMnemonicToIndex("A'"), 2);
    EXPECT_EQ(r.RowMnemonicToIndex(""), -1);
    EXPECT_EQ(r.ColMnemonicToIndex("b"), -1);
    EXPECT_EQ(r.ColMnemonicToIndex("B"), 6);
}

TEST(ModRptResultsTest, shouldNameSectionsAndDefaultFeatureNamesByType) {
    struct Case {
        int16_t type;
        const char* section;
        const char* mnemonic;
    };
    // Several types share an entry (4 and 6 are both circles). Some types have a section but no
    // prefix, or a prefix but no section. Codes outside the table, such as 0, -3 and 5009, give
    // empty strings for both.
    const std::vector<Case> cases = {
        {1, "MeasurePoint", "_PNT"},
        {2, "MeasurePlane", "_PLAN"},
        {3, "MeasureLine", "_LINE"},
        {4, "MeasureCircle", "_CIRC"},
        {6, "MeasureCircle", "_CIRC"},
        {8, "MeasureSphere", "_SPHR"},
        {11, "MeasureCylinder", "_CYL"},
        {15, "MeasureCone", "_CONE"},
        {16, "MeasureEllipse", "_ELIP"},
        {19, "MeasureDistance", "_DIST"},
        {21, "MeasureWidth", "_WDTH"},
        {24, "", "_CPLF"},
        {27, "", "_CPLR"},
        {29, "MeasureRectangle", ""},
        {30, "UnknownScan", "_UNK"},
        {31, "", ""},
        {32, "TargetScan", "_TRGT"},
        {5001, "RelationAngle", "_ANGL"},
        {5002, "RelationParallelism", "_PARL"},
        {5003, "RelationPerpendicularity", "_PERP"},
        {5004, "RelationAngularity", "_ANGR"},
        {5005, "RelationTotalRunout", "_TRUN"},
        {5006, "RelationCircularRunout", "_CRUN"},
        {5007, "RelationPosition", "_POSN"},
        {5008, "RelationConcentricityCoaxiality", "_CONC"},
        {0, "", ""},
        {-3, "", ""},
        {5009, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetTypeSection(c.type), c.section) << c.type;
        // The default name is the type's prefix followed by the number, so a type without a prefix
        // gives the bare number: type 29 with 3 gives "3".
        EXPECT_EQ(GetDefaultFeatureName(c.type, 12), std::string(c.mnemonic) + "12") << c.type;
    }
    EXPECT_EQ(GetDefaultFeatureName(1, 7), "_PNT7");
    EXPECT_EQ(GetDefaultFeatureName(29, 3), "3");
}

}  // namespace
}  // namespace quorbel
