/*
 * Holds a fixed report layout of 20 rows and 7 columns, built from two constant catalogues, with a
 * selection mark on each entry and a row order that starts as the identity (row i at position i).
 * The private row and column helpers throw the subscript error for a bad index, and most public
 * accessors go through them. GetRowSelected, SetRowSelected and GetDAIndex instead accept any
 * index. Column titles are fetched from the string service once, in the constructor. The limit
 * titles used under a non-zero tolerancing mode are fetched again on every GetColName call.
 */
#include "report/RptResults.h"

#include "automation/AutomationError.h"
#include "services/modStringRes.h"

namespace quorbel {

namespace {

// One catalogue row: its mnemonic and the row of the report data table it reads. The array
// position is the row index.
struct RowEntry {
    const char* mnemonic;
    int16_t daIndex;
};

// Primed rows share the DA index of the unprimed ones.
constexpr RowEntry rowCatalogue[RptResults::rowCount] = {
    {"R", 0},   {"A", 1},   {"A'", 1},  {"X", 2},  {"Y", 3},  {"Z", 4},   {"DI", 5},
    {"RD", 6},  {"AN", 7},  {"AN'", 7}, {"DS", 8}, {"PS", 9}, {"PE", 10}, {"PA", 11},
    {"RO", 12}, {"FM", 13}, {"I", 14},  {"J", 15}, {"K", 16}, {"MR", 17},
};

struct ColumnEntry {
    const char* mnemonic;
    int32_t nameId;
};

// The column index is the array position, and each nameId is looked up in the string service for
// the column's default title.
constexpr ColumnEntry columnCatalogue[RptResults::colCount] = {
    {"A", 121050}, {"N", 121051}, {"P", 121052}, {"M", 121053},
    {"D", 121054}, {"O", 121055}, {"B", 121056},
};

// Titles of columns 2 and 3 under limit tolerancing.
constexpr int32_t upperLimitNameId = 121063;
constexpr int32_t lowerLimitNameId = 121064;

[[noreturn]] void raiseOutOfRange() {
    throw AutomationError::standard(err::SubscriptOutOfRange, "RptResults");
}

bool isRowIndex(int16_t i) {
    return i >= 0 && i < RptResults::rowCount;
}

}  // namespace

// Each row's Order starts equal to its index, so the orders begin as the permutation 0 to 19 that
// SetRowOrder keeps.
RptResults::RptResults() {
    for (int16_t i = 0; i < rowCount; ++i)
        rows_[i] = Row{rowCatalogue[i].mnemonic, false, rowCatalogue[i].daIndex, i};
    for (int16_t i = 0; i < colCount; ++i)
        columns_[i] =
            Column{columnCatalogue[i].mnemonic, false, GetResString(columnCatalogue[i].nameId)};
}

RptResults::Row& RptResults::row(int16_t iIndex) {
    if (!isRowIndex(iIndex))
        raiseOutOfRange();
    return rows_[iIndex];
}

const RptResults::Row& RptResults::row(int16_t iIndex) const {
    if (!isRowIndex(iIndex))
        raiseOutOfRange();
    return rows_[iIndex];
}

RptResults::Column& RptResults::column(int16_t iIndex) {
    if (iIndex < 0 || iIndex >= colCount)
        raiseOutOfRange();
    return columns_[iIndex];
}

const RptResults::Column& RptResults::column(int16_t iIndex) const {
    if (iIndex < 0 || iIndex >= colCount)
        raiseOutOfRange();
    return columns_[iIndex];
}

std::string RptResults::GetRowMnemonic(int16_t iIndex) const {
    return row(iIndex).Mnemonic;
}

bool RptResults::GetRowSelected(int16_t iIndex) const {
    return isRowIndex(iIndex) && rows_[iIndex].Selected;
}

void RptResults::SetRowSelected(int16_t iIndex, bool bVal) {
    if (isRowIndex(iIndex))
        rows_[iIndex].Selected = bVal;
}

int16_t RptResults::GetDAIndex(int16_t iIndex) const {
    return isRowIndex(iIndex) ? rows_[iIndex].DAIndex : int16_t(-1);
}

int16_t RptResults::GetRowOrder(int16_t iIndex) const {
    return row(iIndex).Order;
}

void RptResults::SetRowOrder(int16_t iIndex, int16_t iNewOrder) {
    // Both checked before anything moves: a move to a position outside the table would
    // otherwise shift some rows and then fail, leaving two rows at one position.
    const int16_t a = row(iIndex).Order;
    const int16_t n = iNewOrder;
    if (n < 0 || n >= rowCount)
        raiseOutOfRange();
    // Each pass looks up position o before any row has been given o, so the lookup finds exactly
    // one row. For example, moving the row at 2 to 5 sets the rows at 3, 4 and 5 to 2, 3 and 4,
    // and then the moved row takes 5.
    if (a < n) {
        for (int16_t o = a + 1; o <= n; ++o) rows_[RowOrderToIndex(o)].Order = o - 1;
    } else if (n < a) {
        for (int16_t o = a - 1; o >= n; --o) rows_[RowOrderToIndex(o)].Order = o + 1;
    }
    // When a equals n, neither loop runs and this line rewrites the same order.
    rows_[iIndex].Order = n;
}

// A linear search. While the orders form a permutation, every position from 0 to 19 has exactly
// one row.
int16_t RptResults::RowOrderToIndex(int16_t iOrder) const {
    for (int16_t i = 0; i < rowCount; ++i) {
        if (rows_[i].Order == iOrder)
            return i;
    }
    return -1;
}

int16_t RptResults::RowMnemonicToIndex(std::string_view sMnemonic) const {
    for (int16_t i = 0; i < rowCount; ++i) {
        if (rows_[i].Mnemonic == sMnemonic)
            return i;
    }
    return -1;
}

int16_t RptResults::RowsSelected() const {
    int16_t count = 0;
    for (const auto& r : rows_) count += r.Selected ? 1 : 0;
    return count;
}

std::string RptResults::GetColMnemonic(int16_t iIndex) const {
    return column(iIndex).Mnemonic;
}

// column() runs first, so an index outside 0 to 6 throws even in tolerancing mode.
std::string RptResults::GetColName(int16_t iIndex) const {
    const Column& c = column(iIndex);
    if (tolMode_ != 0 && iIndex == 2)
        return GetResString(upperLimitNameId);
    if (tolMode_ != 0 && iIndex == 3)
        return GetResString(lowerLimitNameId);
    return c.Name;
}

bool RptResults::GetColSelected(int16_t iIndex) const {
    return column(iIndex).Selected;
}

// column() checks the index before the blank test, so a bad index throws instead of being ignored
// as in SetRowSelected.
void RptResults::SetColSelected(int16_t iIndex, bool bVal) {
    Column& c = column(iIndex);
    if (iIndex != blankColumn)
        c.Selected = bVal;
}

int16_t RptResults::ColMnemonicToIndex(std::string_view sMnemonic) const {
    for (int16_t i = 0; i < colCount; ++i) {
        if (columns_[i].Mnemonic == sMnemonic)
            return i;
    }
    return -1;
}

// Compares against GetColName, so in tolerancing mode columns 2 and 3 match the limit titles, not
// the titles stored at construction.
int16_t RptResults::ColNameToIndex(std::string_view sName) const {
    for (int16_t i = 0; i < colCount; ++i) {
        if (GetColName(i) == sName)
            return i;
    }
    return -1;
}

}  // namespace quorbel
