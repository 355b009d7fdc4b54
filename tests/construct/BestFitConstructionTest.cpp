/*
 * Checks the best-fit construction agents for sphere, cone, ellipse and cylinder from the host's
 * side. Each test fills a HostConfig with point features, starts an agent's dialog by its prog id
 * through the harness, presses OK or another control, and then reads what the host model recorded:
 * the posted instructions, the accumulators handed over, AgentComplete calls and the report's
 * state. Fixture state such as outcome shapes how the report answers, so a case that changes it
 * must put it back afterwards. Loops end each case with Terminate before they start the next
 * dialog.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <functional>

#include "ConstructionHarness.h"
#include "HandOverCheck.h"
#include "HostFeatures.h"
#include "OperatorScript.h"
#include "QuotedPath.h"
#include "construct/FormConstructFrame.h"
#include "construct/FormConstructSphere.h"
#include "services/modStringRes.h"

using namespace quorbel;

namespace {

// A sphere's report names it SPH1 and adds a dimension and a report instruction.
class BestFitTest : public test::ConstructionHarness {
  protected:
    // Every construction in this fixture is named SPH1 by the report and ends with these two
    // instructions. That is why SF SPH1, DV 0,1,10.5 and RP 0,1 close each expected list, whatever
    // the agent.
    BestFitTest() : ConstructionHarness(test::reportNaming("SPH1", {"DV 0,1,10.5", "RP 0,1"})) {}
};

}  // namespace

TEST_F(BestFitTest, sphereFromNewestFourSendsInOrderAndHandsOver) {
    HostConfig config;
    // Six points, P1 to P6; the sphere takes only four of them, starting from P6 and going back to
    // P3.
    config.features = test::PointsOnACone(6);
    QPointer<QWidget> dialog = start("Quorbel.SphereAgent", config);
    clickOk(dialog);

    // Ten instructions: CB opens the list, the four points follow newest first, then CM OFF, the
    // sphere fit BS, the name and the report's two instructions.
    const std::vector<std::string> expected{
        "CB INTERNAL", "BM INTERNAL,P6", "BM INTERNAL,P5", "BM INTERNAL,P4", "BM INTERNAL,P3",
        "CM OFF",      "BS INTERNAL",    "SF SPH1",        "DV 0,1,10.5",    "RP 0,1"};
    EXPECT_EQ(posted(), expected);
    test::ExpectOneHandOver(*host->model(), "SPH1", expected);
    // The accumulator holds two more entries ahead of the instructions than was posted: SF SPH1
    // sits at index 7 in the posted list but at index 9 here.
    EXPECT_EQ(host->model()->accumulatorTexts(0).at(9), "SF SPH1");
    EXPECT_EQ(report->lastMode(), 2000);
    // OK ends the dialog: the host was told and terminated the agent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host->agent()->get("Context").hasObject(); }, 2000));
    EXPECT_EQ(host->model()->callsTo("HostContext", "AgentComplete").size(), 1u);
    EXPECT_TRUE(!dialog || !dialog->isVisible());
}

// The first feature button shows text 117066 when there are too few points for the fit and 117027
// when there are enough, with a count capped at what the fit uses. For example, ten points on a
// cone show 6, while three for a sphere show 3 and keep OK disabled.
TEST_F(BestFitTest, defaultChoiceFollowsTheNumberOfSuitableFeatures) {
    struct Case {
        const char* progId;
        int available;
        int32_t textId;
        int textCount;
        bool okEnabled;
    };
    // Thresholds as the table sets them: an ellipse is refused with 4 points and accepted with 5,
    // a cylinder is accepted with 5, and a sphere with no points still shows a count of 0.
    const Case cases[] = {
        {"Quorbel.SphereAgent", 3, 117066, 3, false}, {"Quorbel.SphereAgent", 0, 117066, 0, false},
        {"Quorbel.ConeAgent", 10, 117027, 6, true},   {"Quorbel.EllipseAgent", 4, 117066, 4, false},
        {"Quorbel.EllipseAgent", 5, 117027, 5, true}, {"Quorbel.CylinderAgent", 5, 117027, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.progId) + " " + std::to_string(c.available));
        HostConfig config;
        config.features = test::PointsOnACone(c.available);
        Feature plane;
        plane.name = "PLANE1";
        plane.type = 2;  // not point-like: never offered
        // The plane is added to every case, so the counts in the table also prove that it is left
        // out.
        config.features.push_back(plane);
        QPointer<QWidget> dialog = start(c.progId, config);
        ASSERT_NE(dialog, nullptr);
        auto* feature = dialog->findChild<QPushButton*>("cmdFeature(0)");
        EXPECT_EQ(feature->text().toStdString(),
                  GetResStringFormatted(c.textId, {Variant::i2(c.textCount)}));
        EXPECT_EQ(dialog->findChild<QPushButton*>("cmdOK")->isEnabled(), c.okEnabled);
        // Ends this case's agent so that the next start begins without one still running.
        host->callAgent("Terminate");
    }
}

// With ten points the cone posts CB, then P10 down to P5 at indexes 1 to 6, which makes six
// points, then CM OFF and its fit BK.
TEST_F(BestFitTest, coneTakesTheSixNewestInTheHostsOrder) {
    HostConfig config;
    config.features = test::PointsOnACone(10);
    clickOk(start("Quorbel.ConeAgent", config));
    const std::vector<std::string> sent = posted();
    ASSERT_GE(sent.size(), 9u);
    EXPECT_EQ(sent[1], "BM INTERNAL,P10");
    EXPECT_EQ(sent[6], "BM INTERNAL,P5");
    EXPECT_EQ(sent[7], "CM OFF");
    EXPECT_EQ(sent[8], "BK INTERNAL");
}

TEST_F(BestFitTest, cadPathFileReplacesTheHandOverToTheHost) {
    std::string path = environment.filePath("cad.txt");
    HostConfig config;
    config.features = test::PointsOnACone(5, "P", 4);
    // The /FILE= switch with a quoted path sends the construction to that file instead, so nothing
    // reaches the host's accumulators.
    clickOk(start("Quorbel.CylinderAgent", config, "/FILE=" + test::QuotedPath(path)));
    EXPECT_TRUE(host->model()->accumulators.empty());
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Lines are written with CRLF endings, so splitting on the newline leaves a trailing carriage
    // return on each line and one empty element after the last.
    QList<QByteArray> lines = file.readAll().split('\n');
    EXPECT_EQ(lines.first(), "\"ConstructSPH1\"\r");
    EXPECT_TRUE(lines.contains("\"BI INTERNAL,PLNE\"\r"));
    EXPECT_EQ(lines.size(), 1 + 1 + 5 + 2 + 1 + 2 + 1);  // title, CB, BM x5, CM+BI, SF, report, ""
}

// How a construction ends, as the host sees it: what was sent, what was handed over, and whether
// the dialog comes back or closes.
TEST_F(BestFitTest, transactionOutcomes) {
    // Each case may change the host config or the report outcome. The expectations give the last
    // instruction posted, how many were posted, the size of the single accumulator handed over,
    // and whether the dialog is shown again.
    struct Case {
        const char* what;
        std::function<void(HostConfig&, ReportOutcome&)> given;
        const char* lastSent;
        size_t sentCount;
        int handedOverSize;  // -1: nothing handed over
        bool dialogBack;
    };
    // A handed-over accumulator is two entries longer than what was sent: 12 for 10, and 10 for
    // the 8 left when the report gives no instruction list and DV and RP are dropped.
    const Case cases[] = {
        {"report OK", [](HostConfig&, ReportOutcome&) {}, "RP 0,1", 10, 12, false},
        {"report without instruction list",
         [](HostConfig&, ReportOutcome& o) { o.noInstructionList = true; }, "SF SPH1", 8, 10,
         false},
        {"report Repeat", [](HostConfig&, ReportOutcome& o) { o.result = 4; }, "RP 0,1", 10, 12,
         true},
        {"host error before the report",
         [](HostConfig& c, ReportOutcome&) {
             // A status of 3 on CB stops sending after the fit: seven instructions go out (CB,
             // four BM, CM OFF and BS) and nothing past BS is sent.
             c.statusRules = {{{"CB INTERNAL", -1}, 3}};
         },
         "BS INTERNAL", 7, -1, true},
        {"host error after the report",
         [](HostConfig& c, ReportOutcome&) {
             // A status of 5 once SF is sent lets all ten instructions go out but hands nothing
             // over; the dialog still closes.
             c.statusRules = {{{"SF ", -1}, 5}};
         },
         "RP 0,1", 10, -1, false},
        {"status unreadable after a report instruction",
         [](HostConfig& c, ReportOutcome&) {
             c.raises = {{"Tavrine.Tavrine", "S0", InstructionMatch{"", 8}, 5, "no status"}};
         },
         "RP 0,1", 10, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostConfig config;
        config.features = test::PointsOnACone(4);
        // outcome is fixture state shared by all cases. It is saved here and restored after each
        // case, so one case's change does not reach the next.
        ReportOutcome given = outcome;
        c.given(config, outcome);
        QPointer<QWidget> dialog = start("Quorbel.SphereAgent", config);
        clickOk(dialog);
        EXPECT_EQ(posted().back(), c.lastSent);
        EXPECT_EQ(posted().size(), c.sentCount);
        if (c.handedOverSize < 0) {
            EXPECT_TRUE(host->model()->accumulators.empty());
        } else {
            ASSERT_EQ(host->model()->accumulators.size(), 1u);
            EXPECT_EQ(host->model()->accumulators[0].size(), size_t(c.handedOverSize));
        }
        const bool back = dialog && dialog->isVisible();
        EXPECT_EQ(back, c.dialogBack);
        // AgentComplete is called exactly when the dialog does not come back.
        EXPECT_EQ(host->model()->callsTo("HostContext", "AgentComplete").empty(), c.dialogBack);
        host->callAgent("Terminate");
        outcome = given;
    }
}

TEST_F(BestFitTest, cancelledReportShowsTheDialogAgainWithoutHandOver) {
    // A report result of 2 cancels: the construction stops after BS, nothing is handed over and
    // the dialog stays up.
    outcome.result = 2;
    HostConfig config;
    config.features = test::PointsOnACone(4);
    QPointer<QWidget> dialog = start("Quorbel.SphereAgent", config);
    clickOk(dialog);
    EXPECT_EQ(posted().back(), "BS INTERNAL");
    EXPECT_TRUE(host->model()->accumulators.empty());
    EXPECT_TRUE(dialog->isVisible());
    // Same choice offered again: a second OK sends the same inputs.
    outcome.result = 1;
    clickOk(dialog);
    // posted() keeps the first attempt, whose seven instructions fill indexes 0 to 6. So the
    // second run's CB is at 7 and its first point, P4, is at 8.
    EXPECT_EQ(posted()[8], "BM INTERNAL,P4");
    EXPECT_EQ(host->model()->accumulators.size(), 1u);
}

TEST_F(BestFitTest, terminateDuringAWaitEndsTheTransactionSilently) {
    HostConfig config;
    config.features = test::PointsOnACone(4);
    // CM OFF never completes and makes the host call Terminate, so the agent is ended while it
    // waits for that completion.
    config.completionRules = {{{"CM OFF", -1}, {CompletionTiming::Never, 0}}};
    config.hostCalls = {{{"CM OFF", -1}, "Terminate", 5}};
    QPointer<QWidget> dialog = start("Quorbel.SphereAgent", config);
    OperatorScript script;  // no message may appear
    clickOk(dialog);
    script.finish();
    EXPECT_EQ(posted().back(), "CM OFF");
    EXPECT_TRUE(host->model()->accumulators.empty());
    EXPECT_TRUE(!dialog || !dialog->isVisible());
    EXPECT_FALSE(host->agent()->get("Context").hasObject());
}

TEST_F(BestFitTest, terminateWhileTheReportIsOpenEndsTheReportFirst) {
    HostConfig config;
    config.features = test::PointsOnACone(4);
    // Runs while the report is open, so Terminate arrives before the report answers.
    outcome.whileOpen = [this] { host->callAgent("Terminate"); };
    QPointer<QWidget> dialog = start("Quorbel.SphereAgent", config);
    clickOk(dialog);
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->terminated());
    // Once the report was terminated, nothing after the fit is posted.
    EXPECT_EQ(posted().back(), "BS INTERNAL");
    EXPECT_TRUE(host->model()->accumulators.empty());
    EXPECT_TRUE(!dialog || !dialog->isVisible());
}

TEST_F(BestFitTest, rejectedInstructionShowsTheSendFailureAndTheDialogAgain) {
    HostConfig config;
    config.features = test::PointsOnACone(4);
    // Posting CM OFF raises an error from CommandPost; the operator sees the send-failure message
    // and dismisses it with its button 1.
    config.raises = {{"", "CommandPost", InstructionMatch{"CM OFF", -1}, 5, "refused"}};
    QPointer<QWidget> dialog = start("Quorbel.SphereAgent", config);
    OperatorScript script;
    script.expect("frmMessageBox")
        .run([](QWidget* box) {
            EXPECT_EQ(OperatorScript::find<QLabel>(box, "lblMsg")->text(),
                      "An instruction could not be sent to the inspection program. The "
                      "construction has been canceled.");
            EXPECT_EQ(box->windowTitle().toStdString(), GetResString(121049));
        })
        .click("cmdButton(1)");
    clickOk(dialog);
    script.finish();
    EXPECT_TRUE(host->model()->accumulators.empty());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(BestFitTest, unreadyHostObjectsStopTheConstructionWithAMessage) {
    // Runs once with the feature library not ready and once with common data failing to open; each
    // run stops with a message and leaves the dialog up.
    for (bool libraryFails : {true, false}) {
        HostConfig config;
        config.features = test::PointsOnACone(4);
        if (libraryFails)
            config.featureLibrary.ready = false;
        else
            config.commonDataOpens = false;
        QPointer<QWidget> dialog = start("Quorbel.SphereAgent", config);
        OperatorScript script;
        script.expect("frmMessageBox").click("cmdButton(1)");
        clickOk(dialog);
        script.finish();
        // Without a feature library nothing is sent; without common data the first status
        // check stops the construction.
        EXPECT_EQ(posted().size(), libraryFails ? 0u : 1u);
        EXPECT_TRUE(host->model()->accumulators.empty());
        EXPECT_TRUE(dialog->isVisible());
        host->callAgent("Terminate");
    }
}

TEST_F(BestFitTest, closeBoxActsAsCancelAndKeepsTheDialogLoaded) {
    HostConfig config;
    config.features = test::PointsOnACone(4);
    // AgentComplete gets no answer here, so the host does not end the dialog after the call.
    config.agentComplete = AgentCompleteAnswer::None;
    QPointer<QWidget> dialog = start("Quorbel.SphereAgent", config);
    // The close box is handled like Cancel: the dialog stays visible, the host is told once, and
    // nothing is posted.
    dialog->close();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(host->model()->callsTo("HostContext", "AgentComplete").size(), 1u);
    EXPECT_TRUE(posted().empty());
}

TEST_F(BestFitTest, aDialogMadeWithoutItsFactoryStillCancels) {
    HostConfig config;
    config.features = test::PointsOnACone(4);
    config.agentComplete = AgentCompleteAnswer::None;
    start("Quorbel.SphereAgent", config);
    // Made directly, as an embedding host or a test might: no adaptor owns it.
    FormConstructSphere dialog;
    // Started on the agent made by the start call above, with both flags off.
    dialog.Start(host->agent(), "Tressik.Measure", false, false);
    QTest::mouseClick(dialog.findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    EXPECT_EQ(host->model()->callsTo("HostContext", "AgentComplete").size(), 1u);
    // It is reached by name like any other.
    EXPECT_EQ(dialog.AutomationObject()->get("ResultCode").toInt16(), 2);
    dialog.Unload();
}

TEST_F(BestFitTest, aFailedSelectionStepLeavesNoSelectionDialogBehind) {
    HostConfig config;
    config.features = test::PointsOnACone(4);
    // The query at load succeeds; the one of the selection step fails.
    config.raises = {{"HostContext", "FeatureQuery", InstructionMatch{"", 1}, 5, "refused"}};
    QPointer<QWidget> dialog = start("Quorbel.SphereAgent", config);
    OperatorScript script;
    script.expect("frmMessageBox").click("cmdButton(1)");
    QTest::mouseClick(dialog->findChild<QPushButton*>("cmdFeature(0)"), Qt::LeftButton);
    script.finish();
    // The selection dialog is released, not kept by the construction dialog until Terminate.
    const auto selectionDialogExists = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "FormSelectFeature")
                return true;
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return !selectionDialogExists(); }, 2000));
    // PostDisable and PostEnable still reach the dialog after the failed selection step.
    host->callAgent("PostDisable");
    EXPECT_FALSE(dialog->isEnabled());
    host->callAgent("PostEnable");
    EXPECT_TRUE(dialog->isEnabled());
}
