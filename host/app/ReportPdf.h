#pragma once

#include <QString>

#include "InspectionReport.h"
#include "ReportWords.h"

namespace quorbel {

// Prints the report into a PDF at `path`: an A4 page per feature with what its layout chose
// (name, type, sequence number, identification, the table of its rows and columns, the
// deviation graph), numbers in the user's locale with the host's decimals, out-of-tolerance
// rows marked in red, the source and page number in the foot. The file is replaced only once
// every page is written. Returns why it could not, or an empty text; a report without pages
// is not written.
QString writeInspectionReportPdf(const InspectionReport& report, const ReportWords& words,
                                 const QString& path, const QString& source);

}  // namespace quorbel
