/*
 * Checks the text helpers behind report formatting: the format string built from options, column
 * headers and selected rows, the DV instructions for changed table values, and the checks that
 * refuse feature names or filter typed keys. selectRows selects each mnemonic in the fixture
 * layout and gives it the next display order.
 */
#include <gtest/gtest.h>

#include "TestGuards.h"
#include "report/modReportFormat.h"
#include "services/modStringRes.h"

namespace quorbel {
namespace {

class ReportFormatTest : public ::testing::Test {
  protected:
    ReportFormatTest() { SetProgramDirectory(""); }
    void selectRows(const std::vector<std::string>& mnemonics) {
        int16_t order = 0;
        for (const auto& m : mnemonics) {
            int16_t index = layout.RowMnemonicToIndex(m);
            layout.SetRowSelected(index, true);
            layout.SetRowOrder(index, order++);
        }
    }
    StringLanguage english;
    RptResults layout;
};

TEST_F(ReportFormatTest, shouldBuildTheFormatFromOptionsColumnsAndRows) {
    struct Case {
        ReportOptions options;
        ColumnHeaders headers;
        std::vector<std::string> rows;
        const char* format;
    };
    const std::vector<Case> cases = {
        {{true, false, true, true, true, false},
         {0, 1, 2, 3, 4, -1},
         {"X", "Y", "DI"},
         "%#!ANPMD:X,Y,DI"},
        {{false, true, false, false, false, true},
         {-1, 6, 0, -1, 6, -1},
         {"PS", "R"},
         "?&^BAB:TP,R"},
        {{}, {-1, -1, -1, -1, -1, -1}, {}, "&:"},
    };
    for (const auto& c : cases) {
        RptResults fresh;
        // Assigning a fresh RptResults clears the rows selected by the previous case.
        layout = fresh;
        selectRows(c.rows);
        // Option characters come first, then one letter per header in order with unused headers
        // left out and blank ones as B, then a colon and the row mnemonics; row PS is written as
        // TP.
        EXPECT_EQ(BuildReportFormat(c.options, c.headers, layout), c.format);
    }
}

TEST_F(ReportFormatTest, shouldListChangedNominalsAndTolerancesInTableOrder) {
    ReportData initial{};
    initial[2][1] = 10;
    ReportData working = initial;
    working[2][1] = 10.5;
    working[5][2] = 0.05;
    working[0][3] = -0.05;
    working[3][0] = 99;  // actuals, deviations and out-of-tolerance values never count
    working[3][4] = 1;
    working[3][5] = 1;
    // One DV per changed nominal or tolerance, as DA index, column and value in instruction-number
    // form, ordered by DA index.
    EXPECT_EQ(ValueInstructions(initial, working),
              (std::vector<std::string>{"DV 0,3,-.05", "DV 2,1,10.5", "DV 5,2,.05"}));
    EXPECT_TRUE(ValueInstructions(initial, initial).empty());
}

TEST_F(ReportFormatTest, shouldRefuseEmptyReservedAndForeignUnderscoreNames) {
    // The own name _PNT7 passes, any other name starting with an underscore is refused, as are the
    // empty name, FR and F1 to F9; F10 and FR1 pass.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"_PNT7", false}, {"_PNT71", true}, {"_X", true},   {"FR", true},
        {"F1", true},     {"F9", true},     {"F10", false}, {"FR1", false},
        {"", true},       {"PNT7", false},  {"F", false}};
    for (const auto& [name, refused] : cases)
        EXPECT_EQ(IsRefusedFeatureName(name, "_PNT7"), refused) << name;
}

TEST_F(ReportFormatTest, shouldPassOnlyNameCharactersAndRaiseLowerCase) {
    // Letters are upper-cased, digits, underscore and backspace (8) pass unchanged, and every
    // other key listed gives 0.
    const std::vector<std::pair<char, char>> cases = {
        {'A', 'A'}, {'a', 'A'}, {'z', 'Z'}, {'7', '7'}, {'_', '_'}, {8, 8},
        {'-', 0},   {' ', 0},   {'.', 0},   {'!', 0},   {'(', 0}};
    for (const auto& [key, result] : cases) EXPECT_EQ(FilterNameKey(key), result) << int(key);
}

}  // namespace
}  // namespace quorbel
