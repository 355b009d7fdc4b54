#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <charconv>

#include "HostFeatures.h"
#include "HostModel.h"
#include "InspectionReport.h"
#include "InstructionExecutor.h"
#include "ProcessLocale.h"
#include "ReportCsv.h"
#include "ReportFiles.h"

using namespace quorbel;

namespace {

// Six points on a sphere of diameter 10 around (10, 0, 0), as measured.
HostConfig sphereConfig() {
    HostConfig c;
    c.features = test::MeasuredSpherePoints();
    return c;
}

void run(HostModel& model, const std::vector<std::string>& instructions) {
    InstructionExecutor executor(model);
    for (const std::string& i : instructions)
        ASSERT_EQ(executor.run(i, 0), hoststatus::Ok) << i << ": " << model.statusReason;
}

// A sphere through the six points with a diameter tolerance it misses, stored and described
// as the report dialog describes it; then the midpoint of two points with an identification
// only.
void constructAndReport(HostModel& model) {
    run(model, {"CB INTERNAL", "BM INTERNAL,PNT1", "BM INTERNAL,PNT2", "BM INTERNAL,PNT3",
                "BM INTERNAL,PNT4", "BM INTERNAL,PNT5", "BM INTERNAL,PNT6", "BS INTERNAL",
                "DV 5,1,10.02", "DV 5,2,.01", "DV 5,3,.01", "DT 5", "DV 13,2,.005", "DT 13",
                "SF SPH1", "ID Lot 7", "RP %?#!ANPMDO:X,Y,Z,DI,TP,FM"});
    run(model, {"PT PNT1,PNT2", "SF MID1", "ID Gauge check"});
}

double number(const std::string& text) {
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    EXPECT_TRUE(ec == std::errc() && end == text.data() + text.size()) << text;
    return v;
}

}  // namespace

TEST(InspectionReport, pageCarriesWhatTheReportInstructionsChose) {
    HostModel model(sphereConfig());
    constructAndReport(model);
    const InspectionReport report = buildInspectionReport(model);

    // The measured points have no report; the stored features come in the order they were
    // stored, each with its sequence number.
    ASSERT_EQ(report.pages.size(), 2u);
    const ReportPage& sphere = report.pages[0];
    EXPECT_EQ(sphere.featureName, "SPH1");
    EXPECT_EQ(sphere.type, 7);
    EXPECT_EQ(sphere.sequenceNumber, 1);
    EXPECT_EQ(sphere.identification, "Lot 7");
    ASSERT_TRUE(sphere.hasLayout);
    EXPECT_TRUE(sphere.layout.featureName && sphere.layout.featureType &&
                sphere.layout.sequenceNumber && sphere.layout.graph &&
                sphere.layout.columnHeadings);
    EXPECT_EQ(sphere.layout.columns, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    std::vector<std::string> rows;
    for (const ReportLine& l : sphere.lines) rows.push_back(l.characteristic);
    EXPECT_EQ(rows, (std::vector<std::string>{"X", "Y", "Z", "DI", "TP", "FM"}));

    const ReportLine& diameter = sphere.lines[3];
    EXPECT_NEAR(*diameter.cell(ReportTable::Actual), 10, 1e-9);
    EXPECT_EQ(*diameter.cell(ReportTable::Nominal), 10.02);
    EXPECT_EQ(*diameter.cell(ReportTable::Plus), 0.01);
    EXPECT_NEAR(*diameter.cell(ReportTable::Deviation), -0.02, 1e-9);
    EXPECT_TRUE(diameter.outOfTolerance());
    EXPECT_FALSE(sphere.lines[0].outOfTolerance());
    // Position and form rows print no actual, nominal or minus value.
    const ReportLine& form = sphere.lines[5];
    EXPECT_FALSE(form.cell(ReportTable::Actual) || form.cell(ReportTable::Nominal) ||
                 form.cell(ReportTable::Minus));
    EXPECT_EQ(*form.cell(ReportTable::Plus), 0.005);
    EXPECT_FALSE(form.cell(BlankReportColumn));

    // An identification without "RP": the feature's page without a table.
    const ReportPage& midpoint = report.pages[1];
    EXPECT_EQ(midpoint.featureName, "MID1");
    EXPECT_EQ(midpoint.sequenceNumber, 2);
    EXPECT_FALSE(midpoint.hasLayout);
    EXPECT_TRUE(midpoint.lines.empty());
}

TEST(InspectionReport, layoutReadsEveryMarkAndSkipsWhatNamesNothing) {
    struct Case {
        const char* format;
        std::vector<int> columns;
        std::vector<std::string> rows;
        bool headings, type, charClass;
    } cases[] = {
        {"%#!ANPMD:X,Y,DI", {0, 1, 2, 3, 4}, {"X", "Y", "DI"}, true, false, false},
        // "&" clears the headings; the blank column counts; Q and ZZ name nothing; a row
        // named twice prints once.
        {"&^?ABQN:X,ZZ,X,AN',TP", {0, 6, 1}, {"X", "AN'", "TP"}, false, true, true},
        // More than six column headers: the first six.
        {"ANPMDOBB:R", {0, 1, 2, 3, 4, 5}, {"R"}, true, false, false},
        {"", {}, {}, true, false, false},
        {"AD", {0, 4}, {}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const ReportLayout layout = parseReportLayout(c.format);
        EXPECT_EQ(layout.columns, c.columns);
        EXPECT_EQ(layout.rows, c.rows);
        EXPECT_EQ(layout.columnHeadings, c.headings);
        EXPECT_EQ(layout.featureType, c.type);
        EXPECT_EQ(layout.charClass, c.charClass);
    }
}

TEST(InspectionReportCsv, valuesReadBackExactlyUnderADecimalCommaLocale) {
    test::ProcessLocale german("de_DE");
    HostModel model(sphereConfig());
    constructAndReport(model);
    // Values whose shortest exact text is long, tiny or large.
    Feature& sphere = model.features[1];
    ASSERT_EQ(sphere.name, "SPH1");
    sphere.report.at(2, ReportTable::Nominal) = 0.1 + 0.2;
    sphere.report.at(3, ReportTable::Nominal) = -1e-7;
    sphere.report.at(4, ReportTable::Nominal) = 12345678.125;
    const InspectionReport report = buildInspectionReport(model);
    const auto lines = test::ParseCsv(inspectionReportCsv(report, ReportWords{}));

    ASSERT_EQ(lines.size(), 1u + 6 + 1);  // heading, the sphere's rows, the midpoint
    EXPECT_EQ(lines[0],
              (std::vector<std::string>{"Feature name", "Feature type", "Sequence number",
                                        "Identification", "Characteristic", "Actual", "Nominal",
                                        "Plus Tol", "Minus Tol", "Deviation", "Out Tol"}));
    for (size_t i = 0; i < report.pages[0].lines.size(); ++i) {
        const ReportLine& line = report.pages[0].lines[i];
        const std::vector<std::string>& fields = lines[1 + i];
        SCOPED_TRACE(line.characteristic);
        ASSERT_EQ(fields.size(), 11u);
        EXPECT_EQ(fields[0], "SPH1");
        EXPECT_EQ(fields[2], "1");
        EXPECT_EQ(fields[3], "Lot 7");
        EXPECT_EQ(fields[4], line.characteristic);
        for (int c = 0; c < ReportTable::Columns; ++c) {
            const std::string& cell = fields[5 + size_t(c)];
            if (std::optional<double> v = line.cell(c))
                EXPECT_EQ(number(cell), *v) << cell;
            else
                EXPECT_EQ(cell, "");
        }
    }
    EXPECT_EQ(lines[1][6], "0.30000000000000004");
    EXPECT_EQ(lines[2][6], "-0.0000001");
    EXPECT_EQ(lines[3][6], "12345678.125");
    // The page without a table: one line naming the feature, no characteristic or values.
    EXPECT_EQ(lines[7], (std::vector<std::string>{"MID1", "Type 1", "2", "Gauge check", "", "", "",
                                                  "", "", "", ""}));
}

TEST(InspectionReportCsv, quotesNamesAndTextsWithSeparatorsQuotesAndLineBreaks) {
    HostModel model(sphereConfig());
    const std::string name = "BORE \"A\",1";
    const std::string identification = "Batch 4, shift \"B\"\nsecond line";
    run(model, {"PT PNT1,PNT2", "SF " + name, "ID " + identification, "RP %A:X"});
    const std::string text = inspectionReportCsv(buildInspectionReport(model), ReportWords{});

    EXPECT_NE(text.find("\"BORE \"\"A\"\",1\","), std::string::npos) << text;
    const auto lines = test::ParseCsv(text);
    ASSERT_EQ(lines.size(), 2u) << text;
    EXPECT_EQ(lines[1][0], name);
    EXPECT_EQ(lines[1][3], identification);
    EXPECT_EQ(lines[1][4], "X");
    EXPECT_EQ(number(lines[1][5]), 10);
}

TEST(InspectionReportCsv, writesTheFileOrSaysWhyNot) {
    HostModel model(sphereConfig());
    constructAndReport(model);
    const InspectionReport report = buildInspectionReport(model);
    QTemporaryDir dir;
    // A folder that is a file: no one can write below it, not even root.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString below = dir.filePath("blocker/report.csv");
    const QString error = writeInspectionReportCsv(report, ReportWords{}, below);
    EXPECT_TRUE(error.contains(below)) << error.toStdString();

    const QString path = dir.filePath("report.csv");
    EXPECT_TRUE(writeInspectionReportCsv(report, ReportWords{}, path).isEmpty());
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().toStdString(), inspectionReportCsv(report, ReportWords{}));
}
