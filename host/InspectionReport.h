#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Feature.h"

namespace quorbel {

class HostModel;

// What the report format of an "RP " instruction asks to print: the heading marks, the value
// columns in header order (catalogue columns 0 to 5 and 6, the blank column) and the rows in
// order, by their mnemonics as the format writes them ("TP" for the position).
struct ReportLayout {
    bool featureName = false;     // "%"
    bool featureType = false;     // "?"
    bool sequenceNumber = false;  // "#"
    bool columnHeadings = true;   // cleared by "&"
    bool graph = false;           // "!"
    bool charClass = false;       // "^"
    std::vector<int> columns;
    std::vector<std::string> rows;
};

// Reads a report format. Tokens that name no column or row are skipped, a row named twice
// counts once and only the first six columns count, so that any text the host was sent prints
// as a report of at most the catalogue's twenty rows.
ReportLayout parseReportLayout(std::string_view format);

// The catalogue column of a mnemonic ("A" actual ... "O" out of tolerance, "B" blank), or -1.
int reportColumnIndex(char mnemonic);
constexpr int BlankReportColumn = 6;

// One printed row: a characteristic of the feature with its six report values.
struct ReportLine {
    std::string characteristic;  // the row mnemonic as the format writes it
    int daIndex = 0;
    bool angular = false;        // printed with the angular number of decimals
    bool toleranceOnly = false;  // position and form rows: no actual, nominal or minus value
    std::array<double, ReportTable::Columns> values{};
    bool outOfTolerance() const { return values[ReportTable::OutOfTolerance] != 0; }
    // The value the report prints under a catalogue column; none for the blank column and for
    // the actual, nominal and minus cells of a tolerance-only row.
    std::optional<double> cell(int column) const;
};

// The report page of one stored feature.
struct ReportPage {
    std::string featureName;
    int16_t type = 1;
    int sequenceNumber = 0;
    std::string identification;
    // Without an "RP " (values not chosen) the page carries the feature's name, type, sequence
    // number and identification and no table.
    bool hasLayout = false;
    ReportLayout layout;
    std::vector<ReportLine> lines;  // the layout's rows, in its order
};

// The printed report of a host: a page per feature the report instructions described ("RP "
// or "ID "), in the order the features were stored.
struct InspectionReport {
    std::vector<ReportPage> pages;
    bool limitTolerancing = false;  // columns 2 and 3 are upper and lower limits
    int linearDecimals = 4;
    int angularDecimals = 2;
};

InspectionReport buildInspectionReport(const HostModel& model);

}  // namespace quorbel
