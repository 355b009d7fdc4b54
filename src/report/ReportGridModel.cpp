/*
 * Keeps a working copy of the report values, working_[da][column], and views the referenced
 * RptResults layout through six column headers. visibleRows projects rows from scroll_ onward.
 * commitCell writes an edit to the host and sends "DT da", and only on host status 0 does it
 * update the working copy, read the deviation and out columns back and notify the observer.
 * prefillNominals seeds nominals from the feature geometry. enterNominalsLayout swaps in the
 * Nominals page's columns and saves the selected rows, and restoreFormatLayout puts back the saved
 * columns and rows.
 */
#include "report/ReportGridModel.h"

#include <QLocale>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <cmath>

#include "automation/HostNumber.h"
#include "select/FeatureTypeCodes.h"

namespace quorbel {

namespace {

// These column indexes are shared by working_, the headers and the host's value and setValue
// calls.
constexpr int16_t actualColumn = 0;
constexpr int16_t nominalColumn = 1;
constexpr int16_t plusColumn = 2;
constexpr int16_t minusColumn = 3;
constexpr int16_t deviationColumn = 4;
constexpr int16_t outColumn = 5;
constexpr int16_t positionDA = 9;

bool isAngularDA(int16_t daIndex) {
    // DA rows 1 and 7 are formatted with the angular decimals, and every other row with the linear
    // decimals.
    return daIndex == 1 || daIndex == 7;
}

}  // namespace

// In these rows the actual value and the nominal stay blank, and only the plus tolerance can be
// edited.
bool IsToleranceOnlyRow(std::string_view mnemonic) {
    return mnemonic == "PS" || mnemonic == "FM" || mnemonic == "PA" || mnemonic == "PE" ||
           mnemonic == "RO";
}

// A value too long for its cell in fixed form (about a dozen characters fit) shows in exponent
// form with the same decimals, which the cell reads back by the same locale.
constexpr qsizetype CellCharacters = 12;

std::string FormatValue(double value, int16_t daIndex, int16_t linearDecimals,
                        int16_t angularDecimals) {
    // Decimals are clamped to the range 0 to 15.
    const int decimals =
        std::clamp<int>(isAngularDA(daIndex) ? angularDecimals : linearDecimals, 0, 15);
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    auto render = [&](double v, char format) {
        QString text = locale.toString(v, format, decimals);
        // The keyboard's minus, as the operator types it: a locale's sign may carry direction
        // marks that the cell's key filter would never let the operator type.
        text.replace(locale.negativeSign(), QStringLiteral("-"));
        text.replace(locale.positiveSign(), QStringLiteral("+"));
        return text;
    };
    QString text = render(value, 'f');
    // NaN and infinity are returned as rendered, with none of the rules below.
    if (!std::isfinite(value))
        return text.toStdString();
    // A value that rounds to zero shows without a sign, so that "-0.00" never differs from "0.00".
    if (text.startsWith('-') && !text.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        text = render(0.0, 'f');
    // With 4 decimals, 123456789.5 renders as "123456789.5000", which has 14 characters, so it is
    // rendered again as "1.2346E+08".
    if (text.size() > CellCharacters)
        text = render(value, 'E');
    // With 0 decimals, 5 shows as "5." so that the number still shows its decimal point.
    if (decimals == 0 && !text.contains('E'))
        text += locale.decimalPoint();
    return text.toStdString();
}

double ParseValue(std::string_view text) {
    QString q = QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed();
    // Blank, unparsable or infinite text reads as 0.
    if (q.isEmpty())
        return 0;
    bool ok = false;
    double value = QLocale().toDouble(q, &ok);
    return ok && std::isfinite(value) ? value : 0;
}

std::string InstructionNumber(double value) {
    std::string text = HostNumber(value);
    // The leading zero is dropped: "0.25" becomes ".25" and "-0.25" becomes "-.25".
    if (text.rfind("0.", 0) == 0)
        return text.substr(1);
    if (text.rfind("-0.", 0) == 0)
        return "-" + text.substr(2);
    return text;
}

ReportGridModel::ReportGridModel(RptResults& layout, ColumnHeaders& headers)
    : layout_(layout), headers_(headers) {}

void ReportGridModel::setDecimals(int16_t linear, int16_t angular) {
    linear_ = linear;
    angular_ = angular;
}

int16_t ReportGridModel::scrollMaximum() const {
    int16_t selected = layout_.RowsSelected();
    // With 5 selected rows the largest scroll is 2. With 2 or fewer it is 0.
    return selected > 2 ? static_cast<int16_t>(selected - 3) : 0;
}

bool ReportGridModel::clampScroll() {
    int16_t maximum = scrollMaximum();
    // Returns true only if the scroll had to be moved back into range.
    if (scroll_ <= maximum && scroll_ >= 0)
        return false;
    scroll_ = std::clamp<int16_t>(scroll_, 0, maximum);
    return true;
}

std::string ReportGridModel::format(double value, int16_t daIndex) const {
    return FormatValue(value, daIndex, linear_, angular_);
}

std::string ReportGridModel::columnTitle(int16_t column) const {
    return column < 0 ? unused_ : layout_.GetColName(column);
}

std::array<GridRow, visibleRowCount> ReportGridModel::visibleRows() const {
    std::array<GridRow, visibleRowCount> rows;
    for (int r = 0; r < visibleRowCount; ++r) {
        GridRow& row = rows[r];
        // Rows are taken by order, starting at the scroll position. An order with no selected row
        // or with a negative DA shows as the unused header.
        int16_t index = layout_.RowOrderToIndex(static_cast<int16_t>(scroll_ + r));
        int16_t da = layout_.GetDAIndex(index);
        if (da < 0 || !layout_.GetRowSelected(index)) {
            row.header = unused_ + ":";
            continue;
        }
        std::string mnemonic = layout_.GetRowMnemonic(index);
        bool toleranceOnly = IsToleranceOnlyRow(mnemonic);
        row.rowIndex = index;
        row.header = mnemonic + ":";
        // A row shows red when its out column is non-zero.
        row.red = working_[da][outColumn] != 0;
        for (int j = 0; j < columnHeaderCount; ++j) {
            int16_t c = headers_[j];
            GridCell& cell = row.cells[j];
            // A header outside the data columns, such as a blank column, gives empty text.
            std::string text = (c >= 0 && c < reportDataColumns) ? format(working_[da][c], da) : "";
            switch (c) {
                case actualColumn:
                    cell.text = toleranceOnly ? "" : text;
                    break;
                case nominalColumn:
                case minusColumn:
                    // The plus tolerance is always editable, while the nominal and the minus
                    // tolerance are editable only outside tolerance-only rows. Actual, deviation
                    // and out cells are never marked editable here.
                    cell.editable = !toleranceOnly;
                    cell.text = toleranceOnly ? "" : text;
                    break;
                case plusColumn:
                    cell.editable = true;
                    cell.text = text;
                    break;
                case deviationColumn:
                case outColumn:
                    cell.text = text;
                    break;
                default:
                    break;
            }
        }
    }
    return rows;
}

void ReportGridModel::readBack(int16_t daIndex, std::initializer_list<int16_t> columns,
                               ReportGridHost& host) {
    for (int16_t c : columns) working_[daIndex][c] = host.value(daIndex, c);
}

bool ReportGridModel::sendDeviation(int16_t daIndex, ReportGridHost& host) {
    host.send("DT " + std::to_string(daIndex));
    return host.status() == 0;
}

// Only an editable cell commits: a locked cell (actual, deviation, the nominal of a
// tolerance-only row) shows no value of its own and must not write one. Rows X, Y, Z and the
// diameter also update the position row on every loss of focus.
void ReportGridModel::commitCell(int k, const std::string& text, ReportGridHost& host) {
    if (k < 0 || k >= gridCellCount)
        return;
    // Cells count row by row across the headers: with six headers, k = 8 is header 2 of visible
    // row 1.
    auto row = visibleRows()[k / columnHeaderCount];
    if (row.rowIndex < 0)
        return;
    int16_t da = layout_.GetDAIndex(row.rowIndex);
    int16_t c = headers_[k % columnHeaderCount];
    const GridCell& cell = row.cells[k % columnHeaderCount];
    bool tolerance = c == nominalColumn || c == minusColumn || c == plusColumn;
    // Text equal to the formatted working value sends nothing, so leaving a cell unchanged writes
    // no value.
    if (tolerance && cell.editable && text != format(working_[da][c], da)) {
        double v = ParseValue(text);
        // Without limit tolerancing the tolerance is symmetric: typing 0.05 as plus also writes
        // 0.05 as minus.
        bool symmetric = c == plusColumn && !host.limitTolerancing();
        host.setValue(da, c, v);
        if (symmetric)
            host.setValue(da, minusColumn, v);
        // If the host reports a non-zero status, the working copy keeps its old value and no
        // change is reported.
        if (sendDeviation(da, host)) {
            working_[da][c] = v;
            if (symmetric)
                working_[da][minusColumn] = v;
            readBack(da, {deviationColumn, outColumn}, host);
            changed(da);
        }
    }
    // DA rows 2 to 5 update the position row on every commit, even when no value changed.
    if (da >= 2 && da <= 5 && sendDeviation(positionDA, host)) {
        readBack(positionDA, {plusColumn, deviationColumn, outColumn}, host);
        changed(positionDA);
    }
}

void ReportGridModel::changed(int16_t daIndex) const {
    if (observer_)
        observer_(daIndex);
}

void ReportGridModel::setNominal(int16_t daIndex, double value, ReportGridHost& host) {
    // No DT instruction is sent here; prefillNominals refreshes the deviations at its end.
    working_[daIndex][nominalColumn] = value;
    host.setValue(daIndex, nominalColumn, value);
}

void ReportGridModel::prefillPositions(int16_t type, FeatureGeometry& g, ReportGridHost& host) {
    using namespace ftype;
    std::array<double, 3> p;
    if (g.stepCylinder())
        p = type == CylinderOuter ? g.firstPosition() : g.thirdPosition();
    else if (type == Point || type == Line || isCircle(type) || isSphere(type) || isEllipse(type))
        p = g.firstPosition();
    else
        return;
    // The position fills the nominals of DA rows 2, 3 and 4.
    for (int16_t i = 0; i < 3; ++i) setNominal(static_cast<int16_t>(2 + i), p[i], host);
}

void ReportGridModel::prefillNominals(int16_t type, FeatureGeometry& g, ReportGridHost& host) {
    using namespace ftype;
    // The geometry fills nominals only in auto mode outside teach mode, but deviations are
    // refreshed for every row in any case.
    if (g.autoMode() && !g.teachMode()) {
        prefillPositions(type, g, host);
        if (type == Plane || type == Line || isCylinder(type) || isCone(type)) {
            auto d = g.directionVector();
            // An outer step cylinder gets its direction vector reversed.
            double sign = (type == CylinderOuter && g.stepCylinder()) ? -1 : 1;
            for (int16_t i = 0; i < 3; ++i)
                setNominal(static_cast<int16_t>(14 + i), sign * d[i], host);
        }
        if (isCircle(type) || isSphere(type) || isCylinder(type) || isWidth(type) || isSlot(type)) {
            double diameter =
                (type == CylinderInner && g.stepCylinder()) ? g.diameter2() : g.diameter();
            // DA row 5 takes the diameter and row 6 half of it: 20 gives 20 and 10.
            setNominal(5, diameter, host);
            setNominal(6, diameter / 2, host);
        }
        if (isEllipse(type)) {
            double minor = g.diameter2();
            // For an ellipse, DA row 5 takes twice diameter2, row 6 diameter2 itself, row 7 the
            // offset and row 17 the diameter.
            setNominal(5, 2 * minor, host);
            setNominal(6, minor, host);
            setNominal(7, g.offset(), host);
            setNominal(17, g.diameter(), host);
        }
        if (isCone(type))
            setNominal(7, g.offset(), host);
    }
    // A row whose DT instruction fails keeps its earlier deviation and out values.
    for (int16_t da = 0; da < reportDataRows; ++da) {
        if (sendDeviation(da, host))
            readBack(da, {deviationColumn, outColumn}, host);
    }
}

std::vector<std::string> ReportGridModel::rowListEntries(int16_t currentRow) const {
    std::vector<std::string> entries;
    for (int16_t i = 0; i < RptResults::rowCount; ++i) {
        // The list offers the unselected rows plus the current row, with the unused entry last.
        if (!layout_.GetRowSelected(i) || i == currentRow)
            entries.push_back(layout_.GetRowMnemonic(i));
    }
    entries.push_back(unused_);
    return entries;
}

void ReportGridModel::chooseRow(int visibleRow, int16_t oldRow, const std::string& choice) {
    int16_t newRow = choice == unused_ ? -1 : layout_.RowMnemonicToIndex(choice);
    if (oldRow >= 0) {
        layout_.SetRowSelected(oldRow, false);
        // The old row is deselected first, then given order RowsSelected, capped at 19.
        layout_.SetRowOrder(oldRow, std::min<int16_t>(layout_.RowsSelected(), 19));
    }
    if (newRow >= 0) {
        // Chosen in an empty header below the last selected row, the row joins the selected
        // ones right behind them: the selected rows keep the orders 0 to RowsSelected - 1,
        // which is what Repeat and the Nominals page save and restore.
        layout_.SetRowSelected(newRow, true);
        const int last = layout_.RowsSelected() - 1;
        // Example: rows at orders 0 to 2 are selected, scroll is 0 and the choice is made in
        // visible row 4. After selecting, RowsSelected is 4, so last is 3 and the row gets order
        // min(4, 3) = 3.
        layout_.SetRowOrder(newRow, static_cast<int16_t>(std::min(scroll_ + visibleRow, last)));
    } else if (oldRow >= 0) {
        // A header cleared to unused sends its old row to order 19.
        layout_.SetRowOrder(oldRow, 19);
    }
    clampScroll();
}

std::vector<std::string> ReportGridModel::columnListEntries(int16_t currentColumn,
                                                            bool limit) const {
    std::vector<std::string> entries;
    std::string current = columnTitle(currentColumn);
    for (int16_t c = 0; c < RptResults::colCount; ++c) {
        // With limit tolerancing, the nominal and deviation columns are left out of the choices.
        if (limit && (c == nominalColumn || c == deviationColumn))
            continue;
        std::string name = layout_.GetColName(c);
        if (!layout_.GetColSelected(c) || name == current)
            entries.push_back(name);
    }
    entries.push_back(unused_);
    return entries;
}

void ReportGridModel::chooseColumn(int header, const std::string& choice) {
    int16_t newColumn = choice == unused_ ? -1 : layout_.ColNameToIndex(choice);
    int16_t oldColumn = headers_[header];
    if (oldColumn >= 0)
        layout_.SetColSelected(oldColumn, false);
    if (newColumn >= 0)
        layout_.SetColSelected(newColumn, true);
    headers_[header] = newColumn;
}

void ReportGridModel::enterNominalsLayout(bool fromFormatPage, const std::string& activePlane,
                                          bool mmc) {
    if (fromFormatPage)
        savedColumns_ = headers_;
    savedRows_.clear();
    for (int16_t order = 0; order < layout_.RowsSelected(); ++order)
        savedRows_.push_back(layout_.RowOrderToIndex(order));
    // The Nominals page shows columns N, P and M followed by three blank columns.
    headers_ = {layout_.ColMnemonicToIndex("N"), layout_.ColMnemonicToIndex("P"),
                layout_.ColMnemonicToIndex("M"), RptResults::blankColumn,
                RptResults::blankColumn,         RptResults::blankColumn};
    if (layout_.GetRowSelected(layout_.RowMnemonicToIndex("PS"))) {
        std::vector<std::string> needed;
        if (!activePlane.empty()) {
            // Example: an active plane "XY" adds the row "Y" first and then "X". An MMC layout
            // also adds "DI". Each row not yet selected is placed at order 0.
            needed.push_back(std::string(1, activePlane.back()));
            needed.push_back(std::string(1, activePlane.front()));
        }
        if (mmc)
            needed.push_back("DI");
        for (const auto& mnemonic : needed) {
            int16_t index = layout_.RowMnemonicToIndex(mnemonic);
            if (index >= 0 && !layout_.GetRowSelected(index)) {
                layout_.SetRowSelected(index, true);
                layout_.SetRowOrder(index, 0);
            }
        }
    }
    nominalsActive_ = true;
}

void ReportGridModel::restoreFormatLayout() {
    headers_ = savedColumns_;
    int16_t selected = layout_.RowsSelected();
    // Deselects the rows at orders 0 up to RowsSelected inclusive, capped at rowCount, which also
    // covers rows added on the Nominals page.
    for (int16_t order = 0; order <= selected && order < RptResults::rowCount; ++order)
        layout_.SetRowSelected(layout_.RowOrderToIndex(order), false);
    // The saved rows are walked from last to first and each is given order 0, so the row saved
    // first is the last one set.
    for (auto it = savedRows_.rbegin(); it != savedRows_.rend(); ++it) {
        layout_.SetRowSelected(*it, true);
        layout_.SetRowOrder(*it, 0);
    }
    savedRows_.clear();
    nominalsActive_ = false;
}

}  // namespace quorbel
