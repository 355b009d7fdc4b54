#include <gtest/gtest.h>

#include "GraphDraws.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <optional>

#include "AgentTestEnvironment.h"
#include "OperatorScript.h"
#include "ProcessLocale.h"
#include "ReferenceHost.h"
#include "TestWindows.h"
#include "agent/QuorbelClasses.h"
#include "automation/ClassRegistry.h"
#include "construct/ConstructionDialogs.h"
#include "forms/FormAdaptor.h"
#include "report/FormInspectionRpt.h"
#include "report/ReportGraph.h"
#include "report/modRptResults.h"
#include "services/RegEntry.h"
#include "services/modStringRes.h"
#include "services/modUtilities.h"
#include "tools/RegFile.h"

using namespace quorbel;

namespace {

std::vector<Feature> points(int count) {
    std::vector<Feature> features;
    for (int i = count; i >= 1; --i) {
        Feature f;
        f.name = "P" + std::to_string(i);
        f.type = 1;
        features.push_back(f);
    }
    return features;
}

void importShippedSettings() {
    QFile file(QString(getenv("QUORBEL_SOURCE_DIR")) + "/resources/settings/report-defaults.reg");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    RegFile::parse(file.readAll().toStdString()).apply(*RegistryStore::current());
}

// A sphere construction of the reference host that ends in the real report dialog.
class InspectionReportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterQuorbelClasses();
        reportWatch_.emplace(
            ClassRegistry::instance().replaceClass(InspectionReportClass, [this]() -> DispatchPtr {
                auto adaptor = MakeAutomatedForm<FormInspectionRpt>();
                report = adaptor->form();
                return adaptor;
            }));
        importShippedSettings();
        config.features = points(6);
        // The points carry no geometry: the report's values come from the table set up here.
        config.refusesImpossibleGeometry = false;
        config.programInformationFile = environment.filePath("program.ini");
        config.reportTable.at(2, 0) = 10.02;
        config.reportTable.at(2, 1) = 10;
        config.reportTable.at(5, 0) = 25.003;
    }
    void TearDown() override {
        if (host && host->agent())
            host->callAgent("Terminate");
        host.reset();
        reportWatch_.reset();
        QTest::qWait(1);
    }

    // Starts the sphere dialog and presses its OK; the script plays the report.
    void construct() {
        host = std::make_unique<ReferenceHost>(std::make_shared<HostModel>(config));
        ASSERT_TRUE(host->startAgent("Quorbel.SphereAgent", ""));
        QWidget* dialog = test::VisibleTopLevel("FormConstructSphere");
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        script.finish();
    }

    std::vector<std::string> posted() const { return host->model()->postedTexts(); }
    bool wasPosted(const std::string& text) const {
        auto p = posted();
        return std::find(p.begin(), p.end(), text) != p.end();
    }
    std::vector<std::string> postedStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& t : posted())
            if (t.rfind(prefix, 0) == 0)
                out.push_back(t);
        return out;
    }
    std::string defaultName() const { return GetDefaultFeatureName(7, 1); }

    test::AgentTestEnvironment environment;
    HostConfig config;
    OperatorScript script;
    QPointer<FormInspectionRpt> report;
    std::unique_ptr<ReferenceHost> host;
    std::optional<ClassRegistry::Replacement> reportWatch_;
};

}  // namespace

TEST_F(InspectionReportTest, shouldAcceptTheDefaultNameAndHandTheReportOver) {
    int drawsBefore = ReportGraph::DrawCount();
    script.expect("FormInspectionRpt")
        .run([&](QWidget* dialog) {
            auto* name = OperatorScript::find<QLineEdit>(dialog, "txtFeatureName");
            EXPECT_EQ(name->text().toStdString(), defaultName());
            EXPECT_EQ(name->maxLength(), 64);
            EXPECT_EQ(report->HelpContextID(), 12000);
            EXPECT_EQ(OperatorScript::find<QLabel>(dialog, "lblSeqNum")->text(), "1");
            EXPECT_TRUE(OperatorScript::find<QCheckBox>(dialog, "chkShowGraph")->isChecked());
            EXPECT_FALSE(OperatorScript::find<QWidget>(dialog, "txtID")->isEnabled());
        })
        .click("cmdOK");
    construct();

    // Preparing: 18 deviations, then the format, before anything else of the report.
    auto dt = postedStartingWith("DT ");
    ASSERT_GE(dt.size(), 18u);
    EXPECT_EQ(dt.front(), "DT 0");
    EXPECT_EQ(dt[17], "DT 17");
    auto fm = postedStartingWith("FM 0,");
    ASSERT_FALSE(fm.empty());
    EXPECT_EQ(fm.front(), "FM 0,%?#!ANPMDO:X,Y,Z,DI,FM");
    EXPECT_GT(ReportGraph::DrawCount(), drawsBefore);
    EXPECT_TRUE(wasPosted("SF " + defaultName()));
    EXPECT_TRUE(wasPosted("RP %?#!ANPMDO:X,Y,Z,DI,FM"));
    EXPECT_TRUE(postedStartingWith("DV ").empty());
    EXPECT_TRUE(postedStartingWith("ID ").empty());
    EXPECT_EQ(ReadIniString(config.programInformationFile, "LastSeqUsed", "MeasureSphere"), "1");
    EXPECT_EQ(ReadIniString(config.programInformationFile, "SupportFunctions",
                            defaultName() + "Construct"),
              "1");
}

TEST_F(InspectionReportTest, shouldRefuseReservedNamesAndAskForRecordedOnes) {
    WriteIniString(config.programInformationFile, "SupportFunctions", "F10Construct", "1");
    // Each button press opens a message nested in the report's own step.
    script.expect("FormInspectionRpt")
        .setText("txtFeatureName", QString::fromStdString(defaultName() + "1"))
        .click("cmdOK")
        .setText("txtFeatureName", "FR")
        .click("cmdOK")
        .setText("txtFeatureName", "F10")
        .click("cmdRepeat")
        .run([](QWidget* dialog) { EXPECT_TRUE(dialog->isVisible()); })
        .click("cmdOK");
    for (int i = 0; i < 2; ++i)
        script.expect("frmMessageBox")
            .run([](QWidget* box) {
                EXPECT_TRUE(
                    OperatorScript::find<QLabel>(box, "lblMsg")->text().contains("reserved"));
            })
            .click("cmdButton(1)");
    script.expect("frmMessageBox")
        .run([](QWidget* box) {
            EXPECT_TRUE(OperatorScript::find<QLabel>(box, "lblMsg")->text().contains("F10"));
        })
        .click("cmdButton(2)");                            // No: the report stays open
    script.expect("frmMessageBox").click("cmdButton(1)");  // Yes
    construct();
    EXPECT_TRUE(wasPosted("SF F10"));
    // Not the default name: the sequence number stays unwritten.
    EXPECT_EQ(ReadIniString(config.programInformationFile, "LastSeqUsed", "MeasureSphere"), "");
}

TEST_F(InspectionReportTest, shouldFilterTypedNameKeys) {
    script.expect("FormInspectionRpt")
        .setText("txtFeatureName", "")
        .typeKeys("txtFeatureName", "ab-c d_1")
        .run([](QWidget* dialog) {
            EXPECT_EQ(OperatorScript::find<QLineEdit>(dialog, "txtFeatureName")->text(), "ABCD_1");
        })
        .click("cmdOK");
    construct();
    EXPECT_TRUE(wasPosted("SF ABCD_1"));
}

TEST_F(InspectionReportTest, shouldSendTheEditedNominalAndItsDeviationInstructions) {
    script.expect("FormInspectionRpt")
        .run([](QWidget* dialog) {
            // Row X (DA 2) is the first row; its nominal is the second column.
            auto* cell = OperatorScript::find<QLineEdit>(dialog, "txtData(1)");
            EXPECT_FALSE(cell->isReadOnly());
        })
        .typeKeys("txtData(1)", "10.5")
        .click("txtData(2)")
        .run([](QWidget* dialog) {
            EXPECT_EQ(OperatorScript::find<QLineEdit>(dialog, "txtData(1)")->text(), "10.5000");
        })
        .setText("txtData(2)", "0.05")
        .click("txtFeatureName")
        .click("cmdOK");
    construct();
    EXPECT_TRUE(wasPosted("DV 2,1,10.5"));
    EXPECT_TRUE(wasPosted("DV 2,2,.05"));
    EXPECT_TRUE(wasPosted("DV 2,3,.05"));
    EXPECT_GE(postedStartingWith("DT 9").size(), 2u);
}

TEST_F(InspectionReportTest, shouldRestoreTheHostTableOnCancel) {
    ReportTable before;
    // The host's table as the report finds it, before its deviation instructions.
    auto watchTable =
        ClassRegistry::instance().replaceClass(InspectionReportClass, [&]() -> DispatchPtr {
            before = host->model()->report;
            auto adaptor = MakeAutomatedForm<FormInspectionRpt>();
            report = adaptor->form();
            return adaptor;
        });
    script.expect("FormInspectionRpt")
        .typeKeys("txtData(1)", "12")
        .click("txtData(2)")
        .click("cmdCancel");
    construct();
    EXPECT_EQ(host->model()->report, before);
    EXPECT_TRUE(postedStartingWith("SF ").empty());
    EXPECT_TRUE(postedStartingWith("RP ").empty());
}

TEST_F(InspectionReportTest, shouldNotOpenWithoutTheDefaultSettings) {
    // The sphere's row key is missing: the report cannot be prepared and does not open.
    RegFile::parse(
        "REGEDIT4\r\n\r\n"
        "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Zandrell\\Users\\Operator\\"
        "InspectionDefaults\\Sphere]\r\n")
        .apply(*RegistryStore::current());
    // The operator is told why.
    script.expect("frmMessageBox")
        .run([](QWidget* box) {
            EXPECT_EQ(
                OperatorScript::find<QLabel>(box, "lblMsg")->text().toStdString(),
                GetResStringFormatted(121082, {Variant("Users\\Operator\\InspectionDefaults")}));
        })
        .click("cmdButton(1)");
    construct();
    EXPECT_TRUE(postedStartingWith("SF ").empty());
    EXPECT_TRUE(postedStartingWith("FM 0,").empty());
}

TEST_F(InspectionReportTest, shouldEndWithoutReportWhenTheHostTerminatesWhileOpen) {
    script.expect("FormInspectionRpt").run([&](QWidget*) { host->callAgent("Terminate"); });
    construct();
    EXPECT_TRUE(postedStartingWith("SF ").empty());
    EXPECT_TRUE(report.isNull() || !report->isVisible());
}

TEST_F(InspectionReportTest, shouldTakeNominalsTypedTheGermanWay) {
    test::ProcessLocale german("de_DE");
    script.expect("FormInspectionRpt")
        .typeKeys("txtData(1)", "10,5")
        .click("txtData(2)")
        .run([](QWidget* dialog) {
            EXPECT_EQ(OperatorScript::find<QLineEdit>(dialog, "txtData(1)")->text(), "10,5000");
        })
        .click("cmdOK");
    construct();
    EXPECT_TRUE(wasPosted("DV 2,1,10.5"));
}

TEST_F(InspectionReportTest, shouldKeepLayoutAndIdentificationForTheRepeatedReport) {
    QStringList firstColumns;
    script.expect("FormInspectionRpt")
        .click("chkIDData")
        .setText("txtID", "Batch 7")
        .run([&](QWidget* dialog) {
            EXPECT_TRUE(OperatorScript::find<QCheckBox>(dialog, "chkIDData")->isChecked());
            for (int j = 0; j < 6; ++j)
                firstColumns << OperatorScript::find<QLineEdit>(dialog,
                                                                QString("txtColTitle(%1)").arg(j))
                                    ->text();
        })
        .click("cmdRepeat");
    construct();
    EXPECT_TRUE(wasPosted("ID Batch 7"));
    {
        RegEntry reg;
        reg.OpenKey("Common\\ISData");
        EXPECT_EQ(reg.GetString("MRU00"), "Batch 7");
    }
    // The repeated report needs neither the column nor the sphere row defaults.
    RegFile::parse(
        "REGEDIT4\r\n\r\n"
        "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Zandrell\\Users\\Operator\\"
        "InspectionDefaults\\Sphere]\r\n\r\n"
        "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Zandrell\\Users\\Operator\\"
        "InspectionDefaults\\Columns]\r\n")
        .apply(*RegistryStore::current());
    QWidget* dialog = test::VisibleTopLevel("FormConstructSphere");
    ASSERT_NE(dialog, nullptr);
    OperatorScript second;  // a finished script acts no more
    second.expect("FormInspectionRpt")
        .run([&](QWidget* report) {
            auto* history = OperatorScript::find<QComboBox>(report, "cboIDData");
            ASSERT_GE(history->count(), 1);
            EXPECT_EQ(history->itemText(0), "Batch 7");
            for (int j = 0; j < 6; ++j)
                EXPECT_EQ(OperatorScript::find<QLineEdit>(report, QString("txtColTitle(%1)").arg(j))
                              ->text(),
                          firstColumns[j]);
            EXPECT_EQ(OperatorScript::find<QLineEdit>(report, "txtRowTitle(0)")->text(), "X:");
        })
        .click("cmdOK");
    QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    second.finish();
    EXPECT_EQ(postedStartingWith("SF ").size(), 2u);
}

TEST_F(InspectionReportTest, shouldScrollWithoutHostTrafficOrGraphAndCommitWithItsRoundTrips) {
    const int drawsBeforeReport = ReportGraph::DrawCount();
    script.expect("FormInspectionRpt")
        .run([&](QWidget* dialog) {
            auto* bar = OperatorScript::find<QScrollBar>(dialog, "vsResults");
            EXPECT_EQ(bar->maximum(), 2);  // five rows
            // The window's first paint, which draws the graph.
            EXPECT_TRUE(test::WaitForGraphDrawsToSettle(drawsBeforeReport));
            size_t postedBefore = posted().size();
            int drawsBefore = ReportGraph::DrawCount();
            bar->setValue(2);
            EXPECT_EQ(OperatorScript::find<QLineEdit>(dialog, "txtRowTitle(0)")->text(), "Z:");
            EXPECT_EQ(OperatorScript::find<QLineEdit>(dialog, "txtRowTitle(3)")->text(), "Unused:");
            EXPECT_EQ(posted().size(), postedBefore);
            EXPECT_EQ(ReportGraph::DrawCount(), drawsBefore);
            bar->setValue(0);
        })
        .typeKeys("txtData(1)", "3")
        .run([&](QWidget*) {
            size_t postedBefore = posted().size();
            int drawsBefore = ReportGraph::DrawCount();
            OperatorScript::find<QLineEdit>(report, "txtFeatureName")->setFocus();
            // Both refreshes draw the graph when the window next paints.
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return ReportGraph::DrawCount() >= drawsBefore + 2; }));
            // X row: "DT 2", its refresh, then "DT 9" and its refresh.
            const std::vector<std::string> all = posted();
            std::vector<std::string> after(all.begin() + long(postedBefore), all.end());
            ASSERT_EQ(after.size(), 4u);
            EXPECT_EQ(after[0], "DT 2");
            EXPECT_EQ(after[1].rfind("FM 0,", 0), 0u);
            EXPECT_EQ(after[2], "DT 9");
            EXPECT_EQ(after[3].rfind("FM 0,", 0), 0u);
            EXPECT_EQ(ReportGraph::DrawCount(), drawsBefore + 2);
        })
        .click("cmdOK");
    construct();
    EXPECT_TRUE(wasPosted("DV 2,1,3"));
}
