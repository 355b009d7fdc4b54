/*
 * Tests of the construction gallery dialogs of the point, line, plane, width and circle agents,
 * each driven through GalleryHarness on a reference host seeded with features. A test starts an
 * agent, picks a method by clicking its action on the tbGallery toolbar and, where needed, arms an
 * OperatorScript before the click that opens a sub-dialog (feature selection, working plane or
 * message box). It then checks the slot labels and buttons, the texts posted to the host, the
 * host's calls and status reads, and the scripted report. Looping tests terminate each agent
 * before starting the next, because start replaces the shared host.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include "GalleryHarness.h"
#include "HandOverCheck.h"
#include "OperatorScript.h"
#include "forms/FitCaption.h"
#include "forms/modMessageBox.h"
#include "services/modStringRes.h"

using namespace quorbel;
using namespace quorbel::test;

using GalleryTest = test::GalleryHarness;

// Each case picks one gallery method on a richHost. OK must post that method's own instructions,
// then "SF NEW1" and "RP 0,1", both taken from the report outcome the harness installs. For
// example, PointMidpoint uses the two newest points and yields "PT PNT2,PNT1", "SF NEW1", "RP
// 0,1".
TEST_F(GalleryTest, everyMethodSendsItsInstructionsFromTheNewestFeatures) {
    struct Case {
        const char* progId;
        const char* key;
        std::vector<std::string> instructions;  // accumulator indices 2 to k
    };
    // Features are named newest first in richHost, so a method that takes two of a kind uses the
    // "2" feature before the "1" feature. richHost has only two points, so PlaneThroughPoints
    // expects CIR2 as its third member. Arc methods append the working-plane axis, +X by default.
    const Case cases[] = {
        {"Quorbel.PointAgent", "PointMidpoint", {"PT PNT2,PNT1"}},
        {"Quorbel.PointAgent", "PointLineLine", {"PT LIN2,LIN1"}},
        {"Quorbel.PointAgent", "PointLinePlane", {"PT LIN2,PLN2"}},
        {"Quorbel.PointAgent", "PointArcArc", {"FI CIR2,CIR1,+X"}},
        {"Quorbel.PointAgent", "PointArcLine", {"FI CIR2,LIN2,+X"}},
        {"Quorbel.PointAgent", "PointProjectLine", {"PT PNT2,LIN2"}},
        {"Quorbel.PointAgent", "PointProjectPlane", {"PT PNT2,PLN2"}},
        {"Quorbel.LineAgent",
         "LineThroughPoints",
         {"CB INTERNAL", "BM INTERNAL,PNT2", "BM INTERNAL,PNT1", "B3 INTERNAL"}},
        {"Quorbel.LineAgent", "LineProjectOnPlane", {"PL LIN2,PLN2"}},
        {"Quorbel.LineAgent", "LinePlanePlane", {"PL PLN2,PLN1"}},
        {"Quorbel.LineAgent", "LinePointNormalLine", {"NL PNT2,LIN2"}},
        {"Quorbel.LineAgent", "LinePointNormalPlane", {"NL PNT2,PLN2"}},
        {"Quorbel.LineAgent", "LinePointParallelLine", {"PL PNT2,LIN2"}},
        {"Quorbel.LineAgent", "LineShortest", {"NL LIN2,LIN1"}},
        {"Quorbel.PlaneAgent",
         "PlaneThroughPoints",
         {"CB INTERNAL", "BM INTERNAL,PNT2", "BM INTERNAL,PNT1", "BM INTERNAL,CIR2",
          "BP INTERNAL"}},
        {"Quorbel.PlaneAgent", "PlaneMidPoints", {"NP PNT2,PNT1"}},
        {"Quorbel.PlaneAgent", "PlaneMidLines", {"NP LIN2,LIN1"}},
        {"Quorbel.PlaneAgent", "PlaneMidPlanes", {"PP PLN2,PLN1"}},
        {"Quorbel.PlaneAgent", "PlanePointLine", {"PP PNT2,LIN2"}},
        {"Quorbel.PlaneAgent", "PlanePointNormalLine", {"NP PNT2,LIN2"}},
        {"Quorbel.PlaneAgent", "PlanePointParallelPlane", {"PP PNT2,PLN2"}},
        {"Quorbel.PlaneAgent", "PlaneLineParallelLine", {"PP LIN2,LIN1"}},
        {"Quorbel.PlaneAgent", "PlaneLineNormalPlane", {"NP LIN2,PLN2"}},
        {"Quorbel.WidthAgent", "WidthLinePoint", {"CM OFF", "WB LIN2,PNT2"}},
        {"Quorbel.WidthAgent", "WidthLineLine", {"CM OFF", "WB LIN2,LIN1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.progId) + " " + c.key);
        // start builds a fresh host each time. The Terminate at the end of the loop deletes this
        // case's dialog before the next one is built.
        QWidget* dialog = start(c.progId, richHost());
        ASSERT_NE(dialog, nullptr);
        chooseMethod(dialog, c.key);
        clickOk(dialog);
        std::vector<std::string> expected = c.instructions;
        // The expected list is the case's instructions followed by the naming and report
        // instructions, in that order.
        expected.push_back("SF NEW1");
        expected.push_back("RP 0,1");
        EXPECT_EQ(posted(), expected);
        // The same full list is checked against the host model through ExpectOneHandOver for the
        // new feature NEW1.
        ExpectOneHandOver(*host->model(), "NEW1", expected);
        // The scripted report records the mode it was last opened with, and every method must open
        // it with 2000.
        EXPECT_EQ(report->lastMode(), 2000);
        host->callAgent("Terminate");
    }
}

// Choosing PointArcLine asks the host once per slot for the feature types that slot takes, arc
// slot first. Each slot then shows the newest feature of a matching type: CIR2, then LIN2.
TEST_F(GalleryTest, slotKindsAskTheHostForTheirTypesInOrder) {
    QWidget* dialog = start("Quorbel.PointAgent", richHost());
    ASSERT_NE(dialog, nullptr);
    // Queries made while the dialog loads are counted first, so only the queries caused by the
    // method change are checked.
    const size_t before = queries().size();
    chooseMethod(dialog, "PointArcLine");
    const std::vector<std::string> asked = queries();
    ASSERT_EQ(asked.size(), before + 2);
    EXPECT_EQ(asked[before], "[4, 5, 6, 10, 11, 12]");
    EXPECT_EQ(asked[before + 1], "[3, 20, 21, 22, 23, 24, 25, 26, 27, 28]");
    EXPECT_EQ(text(dialog, "lblFeature(0)"), "CIR2");
    EXPECT_EQ(text(dialog, "lblFeature(1)"), "LIN2");
}

TEST_F(GalleryTest, missingInputsShowTheEmptySlotAndLeaveOkDisabled) {
    // The host has one line and one point. The dialog opens on the point method, and one point is
    // too few for it.
    QWidget* dialog = start("Quorbel.LineAgent", {feature("LIN1", 3), feature("PNT1", 1)});
    ASSERT_NE(dialog, nullptr);
    const QString empty = QString::fromStdString(GetResString(117017));
    // One point only: the large button says so and OK waits.
    EXPECT_EQ(button(dialog, "cmdFeature(0)")->text().toStdString(),
              GetResStringFormatted(117066, {Variant(std::string("1"))}));
    EXPECT_FALSE(button(dialog, "cmdOK")->isEnabled());
    // LineShortest needs two lines. Only LIN1 exists, so slot 1 shows the empty-slot resource text
    // and OK stays disabled.
    chooseMethod(dialog, "LineShortest");
    EXPECT_EQ(text(dialog, "lblFeature(0)"), "LIN1");
    EXPECT_EQ(text(dialog, "lblFeature(1)"), empty);
    EXPECT_FALSE(button(dialog, "cmdOK")->isEnabled());
    EXPECT_EQ(button(dialog, "cmdFeature(0)")->text(), "...");
    // Back to the points: the set found at load is kept, with its caption.
    chooseMethod(dialog, "LineThroughPoints");
    EXPECT_EQ(button(dialog, "cmdFeature(0)")->text().toStdString(),
              GetResStringFormatted(117066, {Variant(std::string("1"))}));
    // The point method uses one large button, so the second slot's button is hidden.
    EXPECT_FALSE(button(dialog, "cmdFeature(1)")->isVisible());
}

// Two points are too few for a plane, so the caption counts 2 and OK stays off. With five points
// the first three taken are the newest (P5, P4, P3), and a different caption shows the count 3.
TEST_F(GalleryTest, planeTakesTheFirstThreePointsAndPickedPointsChangeTheCaption) {
    QWidget* dialog = start("Quorbel.PlaneAgent", {feature("PNT2", 1), feature("PNT1", 1)});
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(button(dialog, "cmdFeature(0)")->text().toStdString(),
              GetResStringFormatted(117066, {Variant(std::string("2"))}));
    EXPECT_FALSE(button(dialog, "cmdOK")->isEnabled());
    // The agent is terminated so the second start can open a new dialog.
    host->callAgent("Terminate");

    dialog = start("Quorbel.PlaneAgent", {feature("P5", 1), feature("P4", 1), feature("P3", 1),
                                          feature("P2", 1), feature("P1", 1)});
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(button(dialog, "cmdFeature(0)")->text().toStdString(),
              GetResStringFormatted(117027, {Variant(std::string("3"))}));
    {
        // The script is armed before the click that opens FormSelectFeature. Its block limits it
        // to that one click.
        OperatorScript script;
        script.expect("FormSelectFeature").choose("lvFeatures", "P2").click("cmdOK");
        QTest::mouseClick(button(dialog, "cmdFeature(0)"), Qt::LeftButton);
    }
    // Picking P2 adds it to the set, so the caption changes to the picked-points text with the
    // count 4.
    EXPECT_EQ(button(dialog, "cmdFeature(0)")->text().toStdString(),
              GetResStringFormatted(117068, {Variant(std::string("4"))}));
    clickOk(dialog);
    const std::vector<std::string> sent = posted();
    // Four points give four BM instructions, so the BP instruction lands at index 5 of the posted
    // list.
    ASSERT_EQ(sent.size(), 8u);  // CB, 4 BM, BP, SF, RP
    EXPECT_EQ(sent[5], "BP INTERNAL");
    // The host keeps the same instruction in its first accumulator at index 7.
    EXPECT_EQ(host->model()->accumulators.at(0)[7].toString(), "BP INTERNAL");
}

// WidthLineLine fills its slots with LIN2 and LIN1, so OK starts enabled. Picking LIN2 for slot 1
// repeats slot 0's feature and raises a warning box.
TEST_F(GalleryTest, sameFeatureInBothSlotsWarnsAndKeepsOkDisabled) {
    QWidget* dialog = start("Quorbel.WidthAgent", richHost());
    ASSERT_NE(dialog, nullptr);
    chooseMethod(dialog, "WidthLineLine");
    EXPECT_TRUE(button(dialog, "cmdOK")->isEnabled());
    {
        OperatorScript script;
        script.expect("FormSelectFeature").choose("lvFeatures", "LIN2").click("cmdOK");
        script.expect("frmMessageBox")
            .run([](QWidget* box) {
                EXPECT_EQ(box->windowTitle().toStdString(), GetResString(121049));
            })
            .click("cmdButton(1)");
        QTest::mouseClick(button(dialog, "cmdFeature(1)"), Qt::LeftButton);
    }
    EXPECT_EQ(text(dialog, "lblFeature(1)"), "LIN2");
    EXPECT_FALSE(button(dialog, "cmdOK")->isEnabled());
}

// For each case the feature-selection dialog is opened from one slot and cancelled. While it is
// open, the test checks whether the reference-frame tab is offered, which of its seven choices are
// enabled, and which of the eleven measure buttons are enabled.
TEST_F(GalleryTest, referenceFrameOffersFollowTheSlotKindAndTheDialog) {
    struct Case {
        const char* progId;
        const char* key;
        int slot;
        bool tab;                    // the reference-frame tab is offered
        std::vector<int> enabled;    // reference-frame choices left on
        std::vector<int> measureOn;  // measure buttons left on
    };
    const Case cases[] = {
        {"Quorbel.PointAgent", "PointLineLine", 1, true, {0, 1, 2, 3, 4, 5, 6}, {5, 6, 7, 8, 9}},
        {"Quorbel.PointAgent", "PointLineLine", 0, false, {}, {5, 6, 7, 8, 9}},
        {"Quorbel.PointAgent", "PointArcLine", 1, true, {1, 2, 3}, {5, 9}},
        {"Quorbel.PointAgent", "PointArcLine", 0, false, {}, {2, 6}},
        {"Quorbel.PointAgent", "PointArcArc", 1, false, {}, {2}},
        {"Quorbel.LineAgent", "LineShortest", 1, true, {1, 2, 3}, {5, 6, 7, 8, 9}},
        {"Quorbel.LineAgent", "LinePointNormalPlane", 1, true, {4, 5, 6}, {10, 11}},
        {"Quorbel.PlaneAgent", "PlaneMidPoints", 1, true, {0}, {1, 2, 3, 4}},
        {"Quorbel.WidthAgent", "WidthLinePoint", 0, true, {1, 2, 3}, {5, 6, 7, 8, 9}},
        {"Quorbel.WidthAgent", "WidthLinePoint", 1, true, {0}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.progId) + " " + c.key + " slot " + std::to_string(c.slot));
        QWidget* dialog = start(c.progId, richHost());
        ASSERT_NE(dialog, nullptr);
        chooseMethod(dialog, c.key);
        {
            OperatorScript script;
            script.expect("FormSelectFeature")
                .run([&](QWidget* select) {
                    auto* tabs = select->findChild<QTabWidget*>("TabStrip1");
                    // Offering the reference-frame tab makes the strip two tabs instead of one.
                    EXPECT_EQ(tabs->count(), c.tab ? 2 : 1);
                    if (c.tab)
                        for (int i = 0; i < 7; ++i) {
                            auto* option =
                                select->findChild<QRadioButton*>(QString("optRefFrame(%1)").arg(i));
                            bool on =
                                std::find(c.enabled.begin(), c.enabled.end(), i) != c.enabled.end();
                            EXPECT_EQ(option->isEnabled(), on) << "choice " << i;
                        }
                    // Measure buttons are numbered from 1 to 11 and are checked in every case,
                    // with or without the tab.
                    for (int i = 1; i <= 11; ++i) {
                        auto* measure =
                            select->findChild<QWidget*>(QString("tbMeasure(%1)").arg(i));
                        bool on = std::find(c.measureOn.begin(), c.measureOn.end(), i) !=
                                  c.measureOn.end();
                        EXPECT_EQ(measure->isEnabled(), on) << "measure " << i;
                    }
                })
                .click("cmdCancel");
            // Only slots 0 and 1 occur in the table.
            QTest::mouseClick(button(dialog, c.slot == 0 ? "cmdFeature(0)" : "cmdFeature(1)"),
                              Qt::LeftButton);
        }
        host->callAgent("Terminate");
    }
}

// The point dialog opens on a method without a working plane, so the button is off and the label
// is blank. Arc methods show the axis, starting at +X.
TEST_F(GalleryTest, workingPlaneAxisSurvivesMethodChangesAndIsSent) {
    QWidget* dialog = start("Quorbel.PointAgent", richHost());
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(button(dialog, "cmdWorkingPlane")->isEnabled());
    EXPECT_EQ(text(dialog, "lblWorkingPlane"), "");
    chooseMethod(dialog, "PointArcArc");
    EXPECT_EQ(text(dialog, "lblWorkingPlane"), "+X");
    {
        OperatorScript script;
        // Choosing optAxis(3) and confirming sets the label to -Y.
        script.expect("FormSelectSWP").click("optAxis(3)").click("cmdOK");
        QTest::mouseClick(button(dialog, "cmdWorkingPlane"), Qt::LeftButton);
    }
    EXPECT_EQ(text(dialog, "lblWorkingPlane"), "-Y");
    {
        // Cancel leaves the axis alone.
        OperatorScript script;
        script.expect("FormSelectSWP").click("optAxis(5)").click("cmdCancel");
        QTest::mouseClick(button(dialog, "cmdWorkingPlane"), Qt::LeftButton);
    }
    // A method without an arc hides the axis and disables the button, but the chosen axis is kept
    // for the next arc method.
    chooseMethod(dialog, "PointMidpoint");
    EXPECT_EQ(text(dialog, "lblWorkingPlane"), "");
    EXPECT_FALSE(button(dialog, "cmdWorkingPlane")->isEnabled());
    chooseMethod(dialog, "PointArcLine");
    EXPECT_EQ(text(dialog, "lblWorkingPlane"), "-Y");
    clickOk(dialog);
    // The kept axis ends the first posted instruction: "FI CIR2,LIN2,-Y".
    EXPECT_EQ(posted().at(0), "FI CIR2,LIN2,-Y");
}

// A status rule makes the host answer BadArgument to the "PT " instruction. The dialog must stop
// after that first instruction and stay visible.
TEST_F(GalleryTest, hostErrorAfterTheConstructionShowsTheDialogAgainWithoutReport) {
    HostConfig config;
    config.features = richHost();
    config.statusRules = {{{"PT ", -1}, hoststatus::BadArgument}};
    QWidget* dialog = start("Quorbel.PointAgent", config);
    clickOk(dialog);
    EXPECT_EQ(posted(), std::vector<std::string>{"PT PNT2,PNT1"});
    // No report was ever created, so the replaced report class was never instantiated.
    EXPECT_EQ(report, nullptr);
    // No accumulator was filled, because nothing after the failed instruction reached the host.
    EXPECT_TRUE(host->model()->accumulators.empty());
    EXPECT_TRUE(dialog->isVisible());
}

// The width dialog must post "CM OFF" and "WB LIN2,PNT2" with no status read in between. After
// that, the host status is read once after each later instruction.
TEST_F(GalleryTest, widthReadsTheHostStatusOnlyAfterTheWidthInstruction) {
    QWidget* dialog = start("Quorbel.WidthAgent", richHost());
    clickOk(dialog);
    // The host status reads, in call order, against the instructions posted before them.
    std::vector<std::string> sequence;
    // The host's call log is filtered, in call order, to posted instructions and S0 reads. The
    // posted text keeps the quotes the log stores it with.
    for (const HostCall& call : host->model()->calls) {
        if (call.member == "CommandPost")
            sequence.push_back(call.args.at(0));
        else if (call.member == "S0")
            sequence.push_back("S0");
    }
    const std::vector<std::string> expected{"\"CM OFF\"", "\"WB LIN2,PNT2\"", "S0", "\"SF NEW1\"",
                                            "S0",         "\"RP 0,1\"",       "S0"};
    EXPECT_EQ(sequence, expected);
}

// LinePlanePlane starts with PLN2 and PLN1. Picking PLN1 for slot 0 duplicates slot 1, and after
// the warning slot 0 keeps PLN1 with OK disabled.
TEST_F(GalleryTest, clickingTheCurrentMethodAgainReplacesAPickedFeatureByTheNewest) {
    QWidget* dialog = start("Quorbel.LineAgent", richHost());
    ASSERT_NE(dialog, nullptr);
    chooseMethod(dialog, "LinePlanePlane");
    {
        OperatorScript script;
        script.expect("FormSelectFeature").choose("lvFeatures", "PLN1").click("cmdOK");
        script.expect("frmMessageBox").click("cmdButton(1)");  // slot 1 holds PLN1 already
        QTest::mouseClick(button(dialog, "cmdFeature(0)"), Qt::LeftButton);
    }
    EXPECT_EQ(text(dialog, "lblFeature(0)"), "PLN1");
    EXPECT_FALSE(button(dialog, "cmdOK")->isEnabled());
    // Clicking the current method again refills both slots from the newest planes, which clears
    // the duplicate and enables OK.
    chooseMethod(dialog, "LinePlanePlane");
    EXPECT_EQ(text(dialog, "lblFeature(0)"), "PLN2");
    EXPECT_EQ(text(dialog, "lblFeature(1)"), "PLN1");
    EXPECT_TRUE(button(dialog, "cmdOK")->isEnabled());
}

// A slot shows its whole text beside its "..." button, in every dialog and method, also in a
// long translation with the enlarged font: the empty-slot text, and a long feature name.
TEST_F(GalleryTest, slotsShowTheirWholeTextInEveryMethod) {
    // Each dialog is listed with the gallery methods whose slots are checked.
    const struct {
        const char* progId;
        std::vector<const char*> methods;
    } dialogs[] = {
        {"Quorbel.PointAgent",
         {"PointMidpoint", "PointLineLine", "PointLinePlane", "PointArcArc", "PointArcLine",
          "PointProjectLine", "PointProjectPlane"}},
        {"Quorbel.LineAgent", {"LinePlanePlane", "LineShortest"}},
        {"Quorbel.PlaneAgent", {"PlaneMidPoints", "PlanePointLine"}},
        {"Quorbel.WidthAgent", {"WidthLinePoint", "WidthLineLine"}},
        {"Quorbel.CircleAgent", {"CircleConeRadius", "CircleConePlane", "CircleSpherePlane"}},
    };
    // Two features of each kind the listed methods take, with names long enough to test whether
    // the slot fits its text.
    const std::vector<Feature> longNames{
        feature("MEASURED_POINT_ON_TOP_FACE_1", 1),   feature("MEASURED_POINT_ON_TOP_FACE_2", 1),
        feature("EDGE_LINE_OF_THE_LEFT_FACE_1", 3),   feature("EDGE_LINE_OF_THE_LEFT_FACE_2", 3),
        feature("DATUM_PLANE_OF_THE_BASE_A_1", 2),    feature("DATUM_PLANE_OF_THE_BASE_A_2", 2),
        feature("BORE_CIRCLE_OF_THE_FLANGE_1", 4),    feature("BORE_CIRCLE_OF_THE_FLANGE_2", 4),
        feature("CONE_OF_THE_CENTRE_DRILLING_1", 13), feature("BALL_OF_THE_REFERENCE_SPHERE", 7),
    };
    // Each dialog runs in both host languages, once with an empty host and once with the long
    // names.
    for (int32_t language : {1033, 1031}) {
        for (const bool empty : {true, false}) {
            for (const auto& d : dialogs) {
                HostConfig config;
                config.language = language;
                // LARGEFORMAT selects the enlarged font, the harder case for fitting text.
                config.sessionProperties["LARGEFORMAT"] = true;
                if (!empty)
                    config.features = longNames;
                QWidget* dialog = start(d.progId, config);
                ASSERT_NE(dialog, nullptr);
                for (const char* method : d.methods) {
                    SCOPED_TRACE(std::to_string(language) + " " + d.progId + " " + method);
                    chooseMethod(dialog, method);
                    // A slot shows its text either in a label or in a value box. Displays that are
                    // absent or hidden for the method are skipped.
                    for (const QString display : {"lblFeature(%1)", "txtFeature(%1)"})
                        for (int slot = 0; slot < 2; ++slot) {
                            auto* shown = dialog->findChild<QWidget*>(display.arg(slot));
                            if (!shown || !shown->isVisible())
                                continue;
                            auto* label = qobject_cast<QLabel*>(shown);
                            const QString text =
                                label ? label->text() : static_cast<QLineEdit*>(shown)->text();
                            // On an empty host a label must show the empty-slot resource text. An
                            // empty value box is also accepted.
                            if (empty && !text.isEmpty()) {  // not an empty value box
                                EXPECT_EQ(text.toStdString(), GetResString(117017));
                            }
                            EXPECT_TRUE(ShowsWholeText(shown)) << display.arg(slot).toStdString()
                                                               << " cuts " << text.toStdString();
                        }
                }
                host->callAgent("Terminate");
            }
        }
    }
    // This restores the setting so that later tests start without large messages.
    SetMessageTouchMode(false);  // a large-format agent switches the large messages on
}
