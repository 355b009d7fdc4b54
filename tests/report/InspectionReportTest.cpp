/*
 * Tests of the inspection report dialog, driven through OperatorScript: each test queues steps for
 * the windows it expects, by object name (mostly "FormInspectionRpt", once "frmMessageBox"),
 * before calling construct(), and the queued steps act while construct() runs. Afterwards the
 * tests check the instruction strings collected by posted() and wasPosted(), settings kept in the
 * ini file and the registry, the host's report table, and how many times ReportGraph has drawn.
 * The fixture fills a few cells of the host's table for each test. The last test skips the fixture
 * and calls the form's adaptor directly with an owner whose every member fails, collecting the
 * messages logged in the "quorbel" category.
 */
#include <gtest/gtest.h>

#include "GraphDraws.h"
#include "HostFeatures.h"
#include "ReportDefaults.h"
#include "SphereReport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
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

// The report's values come from the host's table set up here.
class InspectionReportTest : public test::SphereReportTest {
  protected:
    // Row 2 is the row the editing tests refer to as "DA 2" and expect as "DV 2,..."; these are
    // the values the report shows before any edit.
    void configure(HostConfig& c) override {
        c.reportTable.at(2, 0) = 10.02;
        c.reportTable.at(2, 1) = 10;
        c.reportTable.at(5, 0) = 25.003;
    }
};

}  // namespace

TEST_F(InspectionReportTest, shouldAcceptTheDefaultNameAndHandTheReportOver) {
    int drawsBefore = ReportGraph::DrawCount();
    script->expect("FormInspectionRpt")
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
    auto dt = posted("DT ");
    // ASSERT_GE guarantees dt[17] is in range: at least eighteen entries, the first "DT 0" and the
    // eighteenth "DT 17".
    ASSERT_GE(dt.size(), 18u);
    EXPECT_EQ(dt.front(), "DT 0");
    EXPECT_EQ(dt[17], "DT 17");
    auto fm = posted("FM 0,");
    ASSERT_FALSE(fm.empty());
    EXPECT_EQ(fm.front(), "FM 0,%?#!ANPMDO:X,Y,Z,DI,FM");
    EXPECT_GT(ReportGraph::DrawCount(), drawsBefore);
    EXPECT_TRUE(wasPosted("SF " + defaultName()));
    EXPECT_TRUE(wasPosted("RP %?#!ANPMDO:X,Y,Z,DI,FM"));
    // Nothing was edited and identification was left unchecked, so no "DV" or "ID" instruction may
    // be posted.
    EXPECT_TRUE(posted("DV ").empty());
    EXPECT_TRUE(posted("ID ").empty());
    // The first sequence number, shown as "1" in lblSeqNum, must be written to the ini file.
    EXPECT_EQ(ReadIniString(config.programInformationFile, "LastSeqUsed", "MeasureSphere"), "1");
    EXPECT_EQ(ReadIniString(config.programInformationFile, "SupportFunctions",
                            defaultName() + "Construct"),
              "1");
}

TEST_F(InspectionReportTest, shouldSendTheEditedNominalAndItsDeviationInstructions) {
    script->expect("FormInspectionRpt")
        .run([](QWidget* dialog) {
            // Row X (DA 2) is the first row; its nominal is the second column.
            auto* cell = OperatorScript::find<QLineEdit>(dialog, "txtData(1)");
            // The nominal cell must be writable, or the typing step that follows would change
            // nothing.
            EXPECT_FALSE(cell->isReadOnly());
        })
        .typeKeys("txtData(1)", "10.5")
        .click("txtData(2)")
        .run([](QWidget* dialog) {
            // Leaving the cell by clicking elsewhere reformats what was typed to four decimals:
            // "10.5" becomes "10.5000".
            EXPECT_EQ(OperatorScript::find<QLineEdit>(dialog, "txtData(1)")->text(), "10.5000");
        })
        .setText("txtData(2)", "0.05")
        .click("txtFeatureName")
        .click("cmdOK");
    construct();
    // The value goes out in plain numeric form, and 0.05 goes out as ".05" with no leading zero.
    EXPECT_TRUE(wasPosted("DV 2,1,10.5"));
    EXPECT_TRUE(wasPosted("DV 2,2,.05"));
    // The edit of column 2 is also expected as an instruction for column 3.
    EXPECT_TRUE(wasPosted("DV 2,3,.05"));
    // posted() matches by prefix, so "DT 9" also counts any entry that starts with it.
    EXPECT_GE(posted("DT 9").size(), 2u);
}

TEST_F(InspectionReportTest, shouldRestoreTheHostTableOnCancel) {
    // Filled by the replacement factory at the moment the report object is created, before the
    // report changes anything.
    ReportTable before;
    // The host's table as the report finds it, before its deviation instructions.
    auto watchTable =
        ClassRegistry::instance().replaceClass(InspectionReportClass, [&]() -> DispatchPtr {
            before = host->model()->report;
            return openReport();
        });
    script->expect("FormInspectionRpt")
        .typeKeys("txtData(1)", "12")
        .click("txtData(2)")
        .click("cmdCancel");
    construct();
    // After cancel, the "12" typed into the cell must not survive in the host's table.
    EXPECT_EQ(host->model()->report, before);
    EXPECT_TRUE(posted("SF ").empty());
    EXPECT_TRUE(posted("RP ").empty());
}

// A key name starting with "[-" in REGEDIT4 syntax deletes that key.
TEST_F(InspectionReportTest, shouldNotOpenWithoutTheDefaultSettings) {
    // The sphere's row key is missing: the report cannot be prepared and does not open.
    RegFile::parse(
        "REGEDIT4\r\n\r\n"
        "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Zandrell\\Users\\Operator\\"
        "InspectionDefaults\\Sphere]\r\n")
        .apply(*RegistryStore::current());
    // The operator is told why.
    script->expect("frmMessageBox")
        .run([](QWidget* box) {
            // The message must match the formatted resource string, with the defaults key path as
            // its argument.
            EXPECT_EQ(
                OperatorScript::find<QLabel>(box, "lblMsg")->text().toStdString(),
                GetResStringFormatted(121082, {Variant("Users\\Operator\\InspectionDefaults")}));
        })
        .click("cmdButton(1)");
    construct();
    EXPECT_TRUE(posted("SF ").empty());
    EXPECT_TRUE(posted("FM 0,").empty());
}

TEST_F(InspectionReportTest, shouldEndWithoutReportWhenTheHostTerminatesWhileOpen) {
    // The host is terminated while the dialog is still open, from within the script's own step.
    script->expect("FormInspectionRpt").run([&](QWidget*) { host->callAgent("Terminate"); });
    construct();
    EXPECT_TRUE(posted("SF ").empty());
    // The report may already be destroyed (a null QPointer) or merely hidden; either case passes.
    EXPECT_TRUE(report.isNull() || !report->isVisible());
}

TEST_F(InspectionReportTest, shouldTakeNominalsTypedTheGermanWay) {
    // Switches the process locale to German for the duration of this test.
    test::ProcessLocale german("de_DE");
    script->expect("FormInspectionRpt")
        .typeKeys("txtData(1)", "10,5")
        .click("txtData(2)")
        .run([](QWidget* dialog) {
            EXPECT_EQ(OperatorScript::find<QLineEdit>(dialog, "txtData(1)")->text(), "10,5000");
        })
        .click("cmdOK");
    construct();
    EXPECT_TRUE(wasPosted("DV 2,1,10.5"));
}

// However the operator comes back into the name field, by a click or by Tab, the whole name is
// selected and what is typed replaces it.
TEST_F(InspectionReportTest, shouldReplaceTheWholeNameWhateverWayTheFieldIsEntered) {
    const struct {
        OperatorScript::Focus how;
        const char* name;
    } cases[] = {{OperatorScript::Focus::Click, "SPH7"}, {OperatorScript::Focus::Tab, "SPH8"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nextCase();
        script->expect("FormInspectionRpt")
            .click("chkIDData")
            .typeKeys("txtFeatureName", c.name, c.how)
            .run([&](QWidget* dialog) {
                EXPECT_EQ(OperatorScript::find<QLineEdit>(dialog, "txtFeatureName")->text(),
                          c.name);
            })
            .click("cmdOK");
        construct();
        EXPECT_EQ(posted("SF "), std::vector<std::string>{std::string("SF ") + c.name});
    }
}

TEST_F(InspectionReportTest, shouldKeepLayoutAndIdentificationForTheRepeatedReport) {
    // Column titles from the first report, for comparison with those of the repeated one.
    QStringList firstColumns;
    script->expect("FormInspectionRpt")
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
        // The scoped block makes reg go out of scope before the registry is edited below.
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
    // After cmdRepeat the construction dialog must still be visible, so its OK button can start a
    // second report.
    QWidget* dialog = test::VisibleTopLevel("FormConstructSphere");
    ASSERT_NE(dialog, nullptr);
    // A separate script is used because the first script has already finished.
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
    // Clicking the construction dialog's OK opens the second report, which the second script then
    // drives; finish() waits for it.
    QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    second.finish();
    // One "SF" for each of the two reports.
    EXPECT_EQ(posted("SF ").size(), 2u);
}

TEST_F(InspectionReportTest, shouldScrollWithoutHostTrafficOrGraphAndCommitWithItsRoundTrips) {
    const int drawsBeforeReport = ReportGraph::DrawCount();
    script->expect("FormInspectionRpt")
        .run([&](QWidget* dialog) {
            auto* bar = OperatorScript::find<QScrollBar>(dialog, "vsResults");
            EXPECT_EQ(bar->maximum(), 2);  // five rows
            // The window's first paint, which draws the graph.
            EXPECT_TRUE(test::WaitForGraphDrawsToSettle(drawsBeforeReport));
            size_t postedBefore = posted().size();
            int drawsBefore = ReportGraph::DrawCount();
            bar->setValue(2);
            // At value 2 the top visible row is Z, the third row, and the fourth visible row shows
            // "Unused:".
            EXPECT_EQ(OperatorScript::find<QLineEdit>(dialog, "txtRowTitle(0)")->text(), "Z:");
            EXPECT_EQ(OperatorScript::find<QLineEdit>(dialog, "txtRowTitle(3)")->text(), "Unused:");
            // Scrolling must neither post anything to the host nor redraw the graph.
            EXPECT_EQ(posted().size(), postedBefore);
            EXPECT_EQ(ReportGraph::DrawCount(), drawsBefore);
            // Scrolled back to the top so that txtData(1) again shows row X for the typing step.
            bar->setValue(0);
        })
        .typeKeys("txtData(1)", "3")
        .run([&](QWidget*) {
            size_t postedBefore = posted().size();
            int drawsBefore = ReportGraph::DrawCount();
            // Moving focus away from the cell commits what was typed, which starts the round trips
            // checked below.
            OperatorScript::find<QLineEdit>(report, "txtFeatureName")->setFocus();
            // Both refreshes draw the graph when the window next paints.
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return ReportGraph::DrawCount() >= drawsBefore + 2; }));
            // X row: "DT 2", its refresh, then "DT 9" and its refresh.
            const std::vector<std::string> all = posted();
            // Keeps only what was posted after the commit began.
            std::vector<std::string> after(all.begin() + long(postedBefore), all.end());
            ASSERT_EQ(after.size(), 4u);
            EXPECT_EQ(after[0], "DT 2");
            // rfind with position 0 can only match at the start, so this is a starts-with test.
            EXPECT_EQ(after[1].rfind("FM 0,", 0), 0u);
            EXPECT_EQ(after[2], "DT 9");
            EXPECT_EQ(after[3].rfind("FM 0,", 0), 0u);
            // Exactly two draws: one per refresh, and no extra one.
            EXPECT_EQ(ReportGraph::DrawCount(), drawsBefore + 2);
        })
        .click("cmdOK");
    construct();
    EXPECT_TRUE(wasPosted("DV 2,1,3"));
}

namespace {

// An owner whose host objects are gone: every member it is asked for fails.
class OwnerWithoutHost : public Dispatch {
  public:
    // Throws for every member, so the report fails at the first member it asks the owner for.
    Variant invokeMember(std::string_view member, InvokeKind, std::span<Variant>) override {
        throw AutomationError(err::MemberNotSupported, "Owner", "no " + std::string(member));
    }
};

// Kept at namespace scope because a Qt message handler is a plain function pointer and cannot
// capture anything.
QStringList quorbelMessages;

void keepQuorbelMessage(QtMsgType, const QMessageLogContext& context, const QString& text) {
    if (QString(context.category) == "quorbel")
        quorbelMessages << text;
}

}  // namespace

// A report that cannot even start returns 2 (abandoned) and says why in the quorbel category.
TEST(InspectionReportFailure, invokeReturnsCancelAndTracesWhyItWasAbandoned) {
    // Turns on debug output for the "quorbel" category, so the message explaining why the report
    // was abandoned reaches the handler.
    QLoggingCategory::setFilterRules("quorbel.debug=true");
    quorbelMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepQuorbelMessage);
    auto adaptor = MakeAutomatedForm<FormInspectionRpt>();
    // The second argument is the owner without a host; the other values are the ones this call is
    // made with.
    std::vector<Variant> args{
        Variant::i2(2000),  Variant(DispatchPtr(std::make_shared<OwnerWithoutHost>())),
        Variant(),          Variant(false),
        Variant(false),     Variant::nothing(),
        Variant::nothing(), Variant()};
    const Variant result = adaptor->invoke("Invoke", InvokeKind::Method, args);
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules("");
    EXPECT_EQ(result.toInt16(), FormInspectionRpt::ResultCancel);
    ASSERT_EQ(quorbelMessages.size(), 1) << quorbelMessages.join("\n").toStdString();
    // OwnerWithoutHost throws "no " plus the member name, so this shows the report asked the owner
    // for FMC and gave up there.
    EXPECT_TRUE(quorbelMessages[0].contains("no FMC")) << quorbelMessages[0].toStdString();
}
