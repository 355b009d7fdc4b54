/*
 * Fills a host model by running instruction texts through InstructionExecutor, exports its
 * inspection report as a PDF and reads the text of each page back to match it with regular
 * expressions. reportedModel builds the model the first test uses, and has is a plain regex
 * search. The second test checks that a model with no reported features refuses both PDF and CSV
 * export with a reason and writes no file.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "HostFeatures.h"
#include "HostModel.h"
#include "InstructionExecutor.h"
#include "ProcessLocale.h"
#include "ReportExport.h"
#include "ReportFiles.h"

using namespace quorbel;

namespace {

// A sphere of diameter 10 around (10, 0, 0) through six measured points, reported with a
// diameter tolerance it misses; then the midpoint of two of them with an identification only.
std::shared_ptr<HostModel> reportedModel() {
    HostConfig c;
    c.features = test::MeasuredSpherePoints();
    auto model = std::make_shared<HostModel>(c);
    InstructionExecutor executor(*model);
    // Each text runs in the listed order and must return Ok; a failure names the instruction and
    // the model's statusReason.
    for (const char* i : {"CB INTERNAL",
                          "BM INTERNAL,PNT1",
                          "BM INTERNAL,PNT2",
                          "BM INTERNAL,PNT3",
                          "BM INTERNAL,PNT4",
                          "BM INTERNAL,PNT5",
                          "BM INTERNAL,PNT6",
                          "BS INTERNAL",
                          "DV 2,1,10",
                          "DV 5,1,10.02",
                          "DV 5,2,.01",
                          "DV 5,3,.01",
                          "DT 2",
                          "DT 5",
                          "SF SPH1",
                          "ID Lot 7",
                          "RP %?#!ANPMDO:X,DI",
                          "PT PNT1,PNT2",
                          "SF MID1",
                          "ID Gauge check"})
        EXPECT_EQ(executor.run(i, 0), hoststatus::Ok) << i << ": " << model->statusReason;
    return model;
}

bool has(const QString& text, const QString& pattern) {
    return QRegularExpression(pattern).match(text).hasMatch();
}

}  // namespace

TEST(ReportPdf, printsAPagePerFeatureWithItsNamesAndValuesInTheUsersLocale) {
    if (!test::HavePdfToText())
        GTEST_SKIP() << "pdftotext is missing: run scripts/bootstrap";
    // The locale is set for the whole export, so the numbers must come out with a decimal comma,
    // as in 10,0000.
    test::ProcessLocale german("de_DE");
    const std::shared_ptr<HostModel> model = reportedModel();
    QTemporaryDir dir;
    const QString pdf = dir.filePath("report.pdf");
    // An empty returned string means the export succeeded; a non-empty one is the reason it
    // failed, as the last test shows.
    ASSERT_TRUE(ExportInspectionReport(*model, ReportFileKind::Pdf, pdf).isEmpty());

    const QStringList pages = test::PdfPages(pdf);
    // One page per feature, SPH1 then MID1; on a mismatch every page's text is printed between
    // dashed separators.
    ASSERT_EQ(pages.size(), 2) << pages.join("\n----\n").toStdString();
    const QString& sphere = pages[0];
    SCOPED_TRACE(sphere.toStdString());
    // \s+ accepts whatever spacing text extraction leaves between cells, and \b after the sequence
    // number keeps 1 from matching 10.
    for (const char* pattern :
         {"Inspection Report", "Feature name:\\s+SPH1", "Feature type:\\s+Sphere",
          "Sequence number:\\s+1\\b", "Identification:\\s+Lot 7",
          "Actual\\s+Nominal\\s+Plus Tol\\s+Minus Tol\\s+Deviation\\s+Out Tol",
          // X exactly on its nominal; the diameter 0.02 under its nominal, 0.01 out.
          "X\\s+10,0000\\s+10,0000\\s+0,0000\\s+0,0000\\s+0,0000\\s+0,0000",
          "DI\\s+10,0000\\s+10,0200\\s+0,0100\\s+0,0100\\s+-0,0200\\s+-0,0100", "Graph",
          "1\\s*/\\s*2"})
        EXPECT_TRUE(has(sphere, pattern)) << pattern;
    // Each page shows only its own feature.
    EXPECT_FALSE(sphere.contains("MID1"));

    // Without "RP" the page says which feature it is and prints no table.
    const QString& midpoint = pages[1];
    for (const char* pattern :
         {"Feature name:\\s+MID1", "Feature type:\\s+Point", "Sequence number:\\s+2\\b",
          "Identification:\\s+Gauge check", "2\\s*/\\s*2"})
        EXPECT_TRUE(has(midpoint, pattern)) << pattern << "\n" << midpoint.toStdString();
    // MID1 got no RP instruction, so its page has no table header.
    EXPECT_FALSE(midpoint.contains("Actual"));
}

TEST(ReportPdf, hostWithoutReportedFeaturesExportsNothingAndSaysWhy) {
    HostModel model;
    QTemporaryDir dir;
    const QString path = dir.filePath("report.pdf");
    for (ReportFileKind kind : {ReportFileKind::Pdf, ReportFileKind::Csv}) {
        // The same path is tried for both kinds; each call must return the reason and leave no
        // file behind.
        EXPECT_TRUE(ExportInspectionReport(model, kind, path).contains("No feature has a report"));
        EXPECT_FALSE(QFile::exists(path));
    }
}
