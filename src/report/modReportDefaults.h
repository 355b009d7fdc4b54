#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report/RptResults.h"

namespace quorbel {

// The report's stored defaults (registry, below the operator's user key) and its records (the
// inspection program's information file). Window-free: the dialog applies the results to its
// controls.

// Number of column headers of the report grid.
constexpr int columnHeaderCount = 6;
// The column index each column header shows, -1 when unused.
using ColumnHeaders = std::array<int16_t, columnHeaderCount>;

// The print options kept under "\Headings". While showValues is False, colHead and showGraph are
// False too (they depend on it and are not read).
struct ReportHeadings {
    bool featureName = false;
    bool featureType = false;
    bool seqNum = false;
    bool idData = false;
    bool showValues = false;
    bool colHead = false;
    bool showGraph = false;
};

// What the defaults depend on besides the registry.
struct ReportDefaultsSource {
    std::string userKey;       // host context's UserKey, relative to the vendor root
    int16_t type = 1;          // feature type code
    int16_t workingPlane = 0;  // common data's s1: resolves the axis tokens 1, 2, 3
    bool limitTolerancing = false;
};

// A layout kept between repeated reports: column indexes of the six headers (as text) and row
// indexes in report order. Empty lists mean "read the stored defaults".
struct SavedLayout {
    std::vector<std::string> columns;
    std::vector<int16_t> rows;
};

// "Point", "Circle", ... for the type's key below the defaults; empty for a type without one.
std::string ReportTypeWord(int16_t type);

// The tokens of a comma-separated list, trimmed; "" gives none, a trailing comma adds none.
std::vector<std::string> SplitReportList(std::string_view list);

// Reads the print options and sets the layout's columns (into `headers`) and rows. A missing
// defaults key raises the registry's error. Saved columns are marked selected and titled by the
// tolerancing mode like stored ones. Tokens naming no catalogue entry are skipped (a
// column keeps its header unused, a row takes no place in the order), a row named twice counts
// once, and a column list of more than six tokens uses the first six.
ReportHeadings LoadReportDefaults(const ReportDefaultsSource& source, const SavedLayout& saved,
                                  RptResults& layout, ColumnHeaders& headers);

// Stores the four print options the operator may change for later reports.
void SaveReportHeadings(std::string_view userKey, const ReportHeadings& headings);

// The last sequence number used for the type's default names plus 1, or 1 when none is stored
// or the type has no section word. A stored number of 32767 and more raises Overflow (6).
int16_t ReadNextSequenceNumber(std::string_view programFile, int16_t type);
// False when the write failed. A type without a section word has no record: True, nothing
// written.
bool WriteLastSequenceNumber(std::string_view programFile, int16_t type, int16_t sequence);

// Whether the feature name was accepted before under the kind word ("Construct").
bool IsNameRecorded(std::string_view programFile, std::string_view name, std::string_view kind);
// Records the name; a failed write is not reported.
void RecordName(std::string_view programFile, std::string_view name, std::string_view kind);

// The stored identification texts, newest first, each cut to 75 characters.
std::vector<std::string> LoadIdHistory();
// Puts the text at the front of the list (unless it is already there; a list of more than 20
// entries loses its last one first) and stores the whole list as MRU00, MRU01, ...
void UpdateIdHistory(std::vector<std::string>& history, const std::string& text);

}  // namespace quorbel
