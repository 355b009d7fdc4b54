#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorbel {

// The layout of one inspection report: which characteristics (rows) it prints in which order,
// and which value columns. The catalogue is fixed: 20 rows, each tied to one row (DA index) of
// the host's report data table, and 7 columns (actual, nominal, plus and minus tolerance,
// deviation, out of tolerance, blank). The row orders always form a permutation of 0 to 19.
//
// GetRowMnemonic and the indexed members without a guard raise AutomationError 9 for an index
// outside their table; SetRowOrder also for a new order outside 0 to 19, before moving anything.
class RptResults {
  public:
    // Fills both catalogues; column titles come from the string service now.
    RptResults();

    int16_t RowCount() const { return rowCount; }
    int16_t ColCount() const { return colCount; }
    // Non-zero: the host uses limit tolerancing, columns 2 and 3 are upper and lower limit.
    void TolMode(int16_t iNewMode) { tolMode_ = iNewMode; }

    std::string GetRowMnemonic(int16_t iIndex) const;
    // False for an index outside 0 to 19.
    bool GetRowSelected(int16_t iIndex) const;
    // Ignored for an index outside 0 to 19.
    void SetRowSelected(int16_t iIndex, bool bVal);
    // -1 for an index outside 0 to 19.
    int16_t GetDAIndex(int16_t iIndex) const;
    int16_t GetRowOrder(int16_t iIndex) const;
    // Moves the row to position iNewOrder; the rows in between close up or open a gap.
    void SetRowOrder(int16_t iIndex, int16_t iNewOrder);
    // The row at a position, -1 when none.
    int16_t RowOrderToIndex(int16_t iOrder) const;
    // The first row with exactly this mnemonic (case-sensitive), -1 when none.
    int16_t RowMnemonicToIndex(std::string_view sMnemonic) const;
    int16_t RowsSelected() const;

    std::string GetColMnemonic(int16_t iIndex) const;
    // The column title; with TolMode set, columns 2 and 3 read the limit titles afresh.
    std::string GetColName(int16_t iIndex) const;
    bool GetColSelected(int16_t iIndex) const;
    // The blank column 6 is never marked selected, so any number of headers may show it.
    void SetColSelected(int16_t iIndex, bool bVal);
    int16_t ColMnemonicToIndex(std::string_view sMnemonic) const;
    int16_t ColNameToIndex(std::string_view sName) const;

    static constexpr int16_t rowCount = 20;
    static constexpr int16_t colCount = 7;
    static constexpr int16_t blankColumn = 6;

  private:
    struct Row {
        std::string Mnemonic;
        bool Selected = false;
        int16_t DAIndex = 0;
        int16_t Order = 0;
    };
    struct Column {
        std::string Mnemonic;
        bool Selected = false;
        std::string Name;
    };

    Row& row(int16_t iIndex);
    const Row& row(int16_t iIndex) const;
    Column& column(int16_t iIndex);
    const Column& column(int16_t iIndex) const;

    std::array<Row, rowCount> rows_;
    std::array<Column, colCount> columns_;
    int16_t tolMode_ = 0;
};

}  // namespace quorbel
