/*
 * Builds the inspection report from the host model and hands it to the CSV or PDF writer in the
 * configured language, passing back the writer's message.
 */
#include "ReportExport.h"

#include "InspectionReport.h"
#include "ReportCsv.h"
#include "ReportPdf.h"
#include "ReportTexts.h"

namespace quorbel {

QString ExportInspectionReport(const HostModel& model, ReportFileKind kind, const QString& path) {
    const InspectionReport report = buildInspectionReport(model);
    if (report.pages.empty())
        return "No feature has a report yet: construct a feature and accept its report first.";
    const ReportWords words = ReportWordsFor(model.config.language);
    // Any kind other than Csv writes a PDF.
    if (kind == ReportFileKind::Csv)
        return writeInspectionReportCsv(report, words, path);
    return writeInspectionReportPdf(report, words, path, "Quorbel reference host");
}

}  // namespace quorbel
