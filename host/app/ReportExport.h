#pragma once

#include <QString>

#include "HostModel.h"

namespace quorbel {

enum class ReportFileKind { Pdf, Csv };

// Writes the inspection report of the host's stored features (a page per feature its report
// instructions described) as a PDF or as CSV, in the words of the host's language. Returns
// why it could not, or an empty text; the host's report data is never changed.
QString ExportInspectionReport(const HostModel& model, ReportFileKind kind, const QString& path);

}  // namespace quorbel
