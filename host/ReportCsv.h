#pragma once

#include <QString>
#include <string>

#include "InspectionReport.h"
#include "ReportWords.h"

namespace quorbel {

// The report's table as comma-separated values (RFC 4180): a heading line, then one line per
// printed row of every page, each naming its feature, type, sequence number and identification;
// a page without rows gives one line without a characteristic. The value cells the page does
// not print stay empty. Numbers are written as the host writes them (a decimal point, the
// shortest text that reads back as the same value), whatever the locale, so the separator is
// always a comma; fields with a comma, a quote or a line break are quoted, quotes doubled;
// lines end with CR LF. Raises AutomationError 6 for a value that is not finite.
std::string inspectionReportCsv(const InspectionReport& report, const ReportWords& words);

// Writes the CSV to `path` in UTF-8, replacing the file only once the whole text is written.
// Returns why it could not, or an empty text.
QString writeInspectionReportCsv(const InspectionReport& report, const ReportWords& words,
                                 const QString& path);

}  // namespace quorbel
