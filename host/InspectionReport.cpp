/*
 * Turns a report format into a layout and builds the printed report from the model's stored
 * features. A format is heading marks and column letters before a colon, then comma-separated row
 * mnemonics after it. Each page reads its row values from the feature's own report table, using
 * the DA index of each mnemonic. Pages follow the feature list reversed, oldest first.
 */
#include "InspectionReport.h"

#include <algorithm>
#include <iterator>

#include "HostModel.h"

namespace quorbel {

namespace {

// The report rows a format names, with the DA index of the host's table each one reads.
struct RowEntry {
    std::string_view mnemonic;
    int daIndex;
};
// Primed and plain mnemonics share an index, so "A" and "A'" print the same values.
constexpr RowEntry Rows[] = {
    {"R", 0},   {"A", 1},   {"A'", 1},  {"X", 2},  {"Y", 3},  {"Z", 4},   {"DI", 5},
    {"RD", 6},  {"AN", 7},  {"AN'", 7}, {"DS", 8}, {"TP", 9}, {"PE", 10}, {"PA", 11},
    {"RO", 12}, {"FM", 13}, {"I", 14},  {"J", 15}, {"K", 16}, {"MR", 17},
};
// A letter's position in this string is its catalogue column, so "B" at position 6 equals
// BlankReportColumn.
constexpr std::string_view ColumnMnemonics = "ANPMDOB";
constexpr size_t MaxColumns = 6;

// Angles: the polar angle and the cone angle. Position and form rows carry a tolerance only.
bool isAngular(int daIndex) {
    return daIndex == 1 || daIndex == 7;
}
bool isToleranceOnly(int daIndex) {
    // Rows from PositionRow through index 13 carry only tolerance values.
    return daIndex >= ReportTable::PositionRow && daIndex <= 13;
}

std::optional<int> daIndexOf(std::string_view mnemonic) {
    for (const RowEntry& r : Rows)
        if (r.mnemonic == mnemonic)
            return r.daIndex;
    return std::nullopt;
}

void readMarks(std::string_view head, ReportLayout& layout) {
    for (char c : head) {
        switch (c) {
            case '%':
                layout.featureName = true;
                break;
            case '?':
                layout.featureType = true;
                break;
            case '#':
                layout.sequenceNumber = true;
                break;
            case '&':
                layout.columnHeadings = false;
                break;
            case '!':
                layout.graph = true;
                break;
            case '^':
                layout.charClass = true;
                break;
            default:
                // Columns are not deduplicated, so "AA" lists column 0 twice. Letters beyond the
                // sixth column are dropped.
                if (int column = reportColumnIndex(c);
                    column >= 0 && layout.columns.size() < MaxColumns)
                    layout.columns.push_back(column);
        }
    }
}

void readRows(std::string_view list, ReportLayout& layout) {
    while (!list.empty()) {
        const size_t comma = list.find(',');
        const std::string token(list.substr(0, comma));
        // Example: "X,Y,X,Q" keeps X and Y only. Q names no row, and the second X repeats. Tokens
        // are not trimmed, so " Y" is skipped.
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        if (daIndexOf(token) &&
            std::find(layout.rows.begin(), layout.rows.end(), token) == layout.rows.end())
            layout.rows.push_back(token);
    }
}

ReportLine lineOf(const Feature& feature, const std::string& mnemonic) {
    ReportLine line;
    line.characteristic = mnemonic;
    // Dereferences without checking, which relies on layout rows holding only known mnemonics, as
    // readRows ensures.
    line.daIndex = *daIndexOf(mnemonic);
    line.angular = isAngular(line.daIndex);
    line.toleranceOnly = isToleranceOnly(line.daIndex);
    for (int c = 0; c < ReportTable::Columns; ++c)
        line.values[size_t(c)] = feature.report.at(line.daIndex, c);
    return line;
}

ReportPage pageOf(const Feature& feature) {
    ReportPage page;
    page.featureName = feature.name;
    page.type = feature.type;
    page.sequenceNumber = feature.sequenceNumber;
    page.identification = feature.identification;
    page.hasLayout = !feature.reportFormat.empty();
    // A feature without a format gets a page with identification data and no lines.
    if (!page.hasLayout)
        return page;
    page.layout = parseReportLayout(feature.reportFormat);
    for (const std::string& row : page.layout.rows) page.lines.push_back(lineOf(feature, row));
    return page;
}

}  // namespace

int reportColumnIndex(char mnemonic) {
    const size_t i = ColumnMnemonics.find(mnemonic);
    // Unknown letters give -1, which readMarks ignores.
    return i == std::string_view::npos ? -1 : int(i);
}

ReportLayout parseReportLayout(std::string_view format) {
    ReportLayout layout;
    const size_t colon = format.find(':');
    // Without a colon the whole format is read as marks, and no rows are printed.
    readMarks(format.substr(0, colon), layout);
    if (colon != std::string_view::npos)
        readRows(format.substr(colon + 1), layout);
    return layout;
}

std::optional<double> ReportLine::cell(int column) const {
    // Columns outside the table, such as BlankReportColumn, have no value.
    if (column < 0 || column >= ReportTable::Columns)
        return std::nullopt;
    if (toleranceOnly && (column == ReportTable::Actual || column == ReportTable::Nominal ||
                          column == ReportTable::Minus))
        return std::nullopt;
    return values[size_t(column)];
}

InspectionReport buildInspectionReport(const HostModel& model) {
    InspectionReport report;
    report.limitTolerancing = model.config.limitTolerancing;
    report.linearDecimals = model.config.linearDecimals;
    report.angularDecimals = model.config.angularDecimals;
    // The list is newest first; the report follows the part program, oldest first.
    for (auto f = model.features.rbegin(); f != model.features.rend(); ++f)
        if (!f->reportFormat.empty() || !f->identification.empty())
            report.pages.push_back(pageOf(*f));
    return report;
}

}  // namespace quorbel
