#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "report/RptResults.h"
#include "report/modReportDefaults.h"

namespace quorbel {

// The report data as the dialog keeps it: value columns 0 to 5 (actual, nominal, plus, minus,
// deviation, out of tolerance) for DA indexes 0 to 17.
constexpr int16_t reportDataRows = 18;
constexpr int16_t reportDataColumns = 6;
using ReportData = std::array<std::array<double, reportDataColumns>, reportDataRows>;

constexpr int visibleRowCount = 4;
constexpr int gridCellCount = visibleRowCount * columnHeaderCount;

// The value formatted for its DA index: angular decimals for indexes 1 and 7, else linear; at
// least one digit before the locale's decimal separator, exactly `decimals` after it.
std::string FormatValue(double value, int16_t daIndex, int16_t linearDecimals,
                        int16_t angularDecimals);
// The text as a number by the user's locale; empty or not a number gives 0.
double ParseValue(std::string_view text);
// A number as the host's instructions write it: "." separator, no zero before the point below 1.
std::string InstructionNumber(double value);

// What the grid needs of the host while a cell is committed or nominals are prefilled: the
// report data table, live instructions and their status.
class ReportGridHost {
  public:
    virtual ~ReportGridHost() = default;
    virtual double value(int16_t daIndex, int16_t column) = 0;
    virtual void setValue(int16_t daIndex, int16_t column, double value) = 0;
    // Sends one live instruction and waits for the host to complete it.
    virtual void send(const std::string& instruction) = 0;
    // S0: 0 after a successful instruction.
    virtual int16_t status() = 0;
    virtual bool limitTolerancing() = 0;
};

// The new feature's geometry as the feature library reports it, asked only for what a rule uses.
class FeatureGeometry {
  public:
    virtual ~FeatureGeometry() = default;
    virtual bool autoMode() = 0;
    virtual bool teachMode() = 0;
    virtual bool stepCylinder() = 0;
    virtual std::array<double, 3> firstPosition() = 0;
    virtual std::array<double, 3> thirdPosition() = 0;
    virtual std::array<double, 3> directionVector() = 0;
    virtual double diameter() = 0;
    virtual double diameter2() = 0;
    virtual double offset() = 0;
};

// One cell as the grid shows it.
struct GridCell {
    std::string text;
    bool editable = false;
};

// One visible row: the row index it shows (-1 empty), its header text, red when out of tolerance.
struct GridRow {
    int16_t rowIndex = -1;
    std::string header;
    bool red = false;
    std::array<GridCell, columnHeaderCount> cells;
};

// The report grid's state and rules without its windows: the layout, the column headers, the
// working copy of the report data, the scroll position and the saved Format layout.
class ReportGridModel {
  public:
    ReportGridModel(RptResults& layout, ColumnHeaders& headers);

    // Told after a committed entry has changed the working copy of a DA index's values (the
    // view refreshes in full then).
    using ChangeObserver = std::function<void(int16_t daIndex)>;
    void observeCommits(ChangeObserver observer) { observer_ = std::move(observer); }

    ReportData& working() { return working_; }
    const ReportData& working() const { return working_; }
    void setDecimals(int16_t linear, int16_t angular);
    // Text shown for an unused header ("Unused").
    void setUnusedText(std::string text) { unused_ = std::move(text); }
    const std::string& unusedText() const { return unused_; }

    int16_t scrollPosition() const { return scroll_; }
    void setScrollPosition(int16_t position) { scroll_ = position; }
    // 0, or RowsSelected - 3 with more than two rows selected.
    int16_t scrollMaximum() const;
    // Clamps the position into the range; True when it moved.
    bool clampScroll();

    std::string format(double value, int16_t daIndex) const;
    std::array<GridRow, visibleRowCount> visibleRows() const;
    std::string columnTitle(int16_t column) const;
    const ColumnHeaders& headers() const { return headers_; }
    int16_t rowsSelected() const { return layout_.RowsSelected(); }

    // Takes an edited cell into the host (the cell's loss of focus); see the .cpp for the steps.
    void commitCell(int k, const std::string& text, ReportGridHost& host);
    void prefillNominals(int16_t type, FeatureGeometry& geometry, ReportGridHost& host);

    // Header lists: entries offered and the consequences of a choice.
    std::vector<std::string> rowListEntries(int16_t currentRow) const;
    void chooseRow(int visibleRow, int16_t oldRow, const std::string& choice);
    std::vector<std::string> columnListEntries(int16_t currentColumn, bool limit) const;
    void chooseColumn(int header, const std::string& choice);

    bool nominalsLayoutActive() const { return nominalsActive_; }
    // activePlane: two letters ("XY"); mmc: MMCTolerancing.
    void enterNominalsLayout(bool fromFormatPage, const std::string& activePlane, bool mmc);
    void restoreFormatLayout();

  private:
    void readBack(int16_t daIndex, std::initializer_list<int16_t> columns, ReportGridHost& host);
    bool sendDeviation(int16_t daIndex, ReportGridHost& host);
    void prefillPositions(int16_t type, FeatureGeometry& g, ReportGridHost& host);
    void setNominal(int16_t daIndex, double value, ReportGridHost& host);
    void changed(int16_t daIndex) const;

    RptResults& layout_;
    ColumnHeaders& headers_;
    ReportData working_{};
    int16_t linear_ = 4;
    int16_t angular_ = 4;
    int16_t scroll_ = 0;
    std::string unused_ = "Unused";
    bool nominalsActive_ = false;
    ColumnHeaders savedColumns_{};
    std::vector<int16_t> savedRows_;
    ChangeObserver observer_;
};

// True for the tolerance-only rows, which have no actual value: PS, FM, PA, PE, RO.
bool IsToleranceOnlyRow(std::string_view mnemonic);

}  // namespace quorbel
