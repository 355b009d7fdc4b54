/*
 * Tests the feature selection dialog end to end through a probe construction agent started on the
 * reference host. Each test queues operator steps in an OperatorScript and then presses the
 * probe's feature button. The press opens the dialog, runs the queued steps against it and returns
 * once the selection has ended. The test then checks what the dialog returned and what it asked of
 * its recording parent. Single selection reports through SetFeature calls and multiple selection
 * through the feature table argument. The reference-frame tab, the measure toolbar, host calls
 * made while the dialog is open and the layout are covered too.
 */
#include <gtest/gtest.h>

#include <QIcon>
#include <QLabel>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include "HostFeatures.h"
#include "OperatorScript.h"
#include "SelectionTestSupport.h"
#include "forms/Beep.h"
#include "select/modFeatureTypes.h"
#include "services/modStringRes.h"

namespace quorbel::test {
namespace {

// Resource text of a type's name, which is what the list's second column shows for a known code.
std::string typeName(int32_t code) {
    return GetResString(FeatureTypeNameId(code));
}

// Host features: a duplicate name, a name with blanks around it, a code the list shows but
// has no chosen picture for (25) and one it does not know (29).
HostConfig mixedFeatures() {
    HostConfig config;
    // Six host features give five list entries: the second PNT1 is dropped and " CIR1 " is listed
    // trimmed as CIR1, as the first test's expected list shows.
    config.features = {test::MakeFeature("PNT1", 1),   test::MakeFeature(" CIR1 ", 4),
                       test::MakeFeature("SLOT1", 25), test::MakeFeature("X29", 29),
                       test::MakeFeature("PNT1", 1),   test::MakeFeature("CIR2", 5)};
    return config;
}

QPushButton* button(QWidget* dialog, const char* name) {
    return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
}

// Centre of the entry's rectangle in viewport coordinates, so mouse events sent to the viewport
// land on that entry.
QPoint entryCentre(QWidget* dialog, int row) {
    return featureList(dialog)->visualRect(listEntry(dialog, row)).center();
}

// Clicks the tab's header instead of setting the current index, so the dialog reacts as it would
// to an operator's click.
void clickTab(QWidget* dialog, int index) {
    QTabBar* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("TabStrip1"))->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(index).center());
}

int tabCount(QWidget* dialog) {
    return dialog->findChild<QTabWidget*>(QStringLiteral("TabStrip1"))->count();
}

// The count label's text; tests compare it as text, such as "0" or "3".
QString countShown(QWidget* dialog) {
    return dialog->findChild<QLabel*>(QStringLiteral("lblFeatSelCount"))->text();
}

// Enabled state of tbMeasure(1) to tbMeasure(11); index 0 of the result is button 1.
std::vector<bool> measureButtonsEnabled(QWidget* dialog) {
    std::vector<bool> enabled;
    for (int i = 1; i <= 11; ++i)
        enabled.push_back(
            dialog->findChild<QToolButton*>(QStringLiteral("tbMeasure(%1)").arg(i))->isEnabled());
    return enabled;
}

using FeatureSelectionTest = SelectionTest;

TEST_F(FeatureSelectionTest, shouldListEachHostFeatureOnceWithItsPictureAndTypeName) {
    // Default setup: single selection, type codes 0 to 30 allowed and no table given.
    ProbeDialog* probe = startProbe(mixedFeatures(), {});
    OperatorScript script;
    script.expect("FormSelectFeature")
        .run([](QWidget* dialog) {
            EXPECT_EQ(dialog->windowTitle().toStdString(), GetResString(121022));
            // Host order is kept after duplicates are dropped; unknown code 29 gets a generic type
            // name and the FNULL tag, while 25 keeps its own name and a G tag.
            EXPECT_EQ(
                listEntries(dialog),
                (std::vector<std::string>{
                    "PNT1|" + typeName(1) + "|G1", "CIR1|" + typeName(4) + "|G4",
                    "SLOT1|" + typeName(25) + "|G25", "X29|" + GetResString(110042) + "|FNULL",
                    "CIR2|" + typeName(5) + "|G5"}));
            // Single selection keeps both tabs, while multiple selection shows only one.
            EXPECT_EQ(tabCount(dialog), 2);
            EXPECT_FALSE(dialog->findChild<QLabel*>(QStringLiteral("lblFeatSel"))->isVisible());
            // Without a table nothing is preselected, so OK starts disabled.
            EXPECT_FALSE(button(dialog, "cmdOK")->isEnabled());
            // Every entry, the unknown type included, carries a non-null icon.
            for (int i = 0; i < featureList(dialog)->model()->rowCount(); ++i)
                EXPECT_FALSE(listEntry(dialog, i).data(Qt::DecorationRole).value<QIcon>().isNull())
                    << i;
        })
        .choose("lvFeatures", "CIR1")
        .run([](QWidget* dialog) { EXPECT_TRUE(button(dialog, "cmdOK")->isEnabled()); })
        .click("cmdOK");
    // Runs the queued script and returns once the dialog has closed.
    pressFeatureButton(probe);
    script.finish();
    EXPECT_EQ(probe->lastResult, 1);
    // The trimmed name reaches the parent together with type code 4 of that host feature.
    EXPECT_EQ(probe->parent->callsTo("SetFeature"),
              (std::vector<std::string>{"SetFeature|CIR1|4"}));
    // The frame also shows the chosen name in its slot.
    EXPECT_EQ(probe->shownInSlot, (std::vector<std::string>{"CIR1"}));
}

TEST_F(FeatureSelectionTest, singleSelectionRefusesUnknownTypesAndFollowsTheMouse) {
    ProbeSetup setup;
    // A one-entry table preselects that name in single selection.
    setup.table = featureTable({{"CIR2", 5}});
    ProbeDialog* probe = startProbe(mixedFeatures(), setup);
    OperatorScript script;
    script.expect("FormSelectFeature")
        .run([](QWidget* dialog) {
            // The name of the given table is the selected entry.
            const std::vector<int> selected = selectedRows(dialog);
            ASSERT_EQ(selected.size(), 1u);
            EXPECT_EQ(listEntry(dialog, selected[0]).data().toString(), "CIR2");
            EXPECT_TRUE(button(dialog, "cmdOK")->isEnabled());
        })
        .choose("lvFeatures", "X29")
        .click("cmdOK")
        .run([](QWidget* dialog) {
            // OK is ignored while X29 is selected because its type code is unknown, so the dialog
            // stays open.
            EXPECT_TRUE(dialog->isVisible()) << "OK must do nothing for an unknown type";
            // A press below the entries selects nothing.
            QTreeView* list = featureList(dialog);
            // A press near the viewport's bottom edge lies below all five entries and already
            // clears the selection on press, before the release.
            QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(5, list->viewport()->height() - 3));
            EXPECT_FALSE(button(dialog, "cmdOK")->isEnabled());
            EXPECT_EQ(countShown(dialog), "0");
            EXPECT_TRUE(selectedRows(dialog).empty());
            // The release at the same empty spot must not enable OK again.
            QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                                QPoint(5, list->viewport()->height() - 3));
            EXPECT_FALSE(button(dialog, "cmdOK")->isEnabled());
            // A key that selects an entry counts it.
            QTest::keyClick(list, Qt::Key_Down);
            EXPECT_EQ(selectedRows(dialog).size(), 1u);
            EXPECT_EQ(countShown(dialog), "1");
            EXPECT_TRUE(button(dialog, "cmdOK")->isEnabled());
            // A double click on an entry acts as OK.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                              entryCentre(dialog, 0));
            // A single click on row 0 (PNT1) followed by a double click closes the dialog as OK,
            // so the parent gets PNT1 and not the preselected CIR2.
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                               entryCentre(dialog, 0));
        });
    pressFeatureButton(probe);
    script.finish();
    EXPECT_EQ(probe->lastResult, 1);
    EXPECT_EQ(probe->parent->callsTo("SetFeature"),
              (std::vector<std::string>{"SetFeature|PNT1|1"}));
}

TEST_F(FeatureSelectionTest, referenceFrameTabReturnsTheSetChoice) {
    struct Case {
        const char* what;
        std::vector<int> disabled;  // reference-frame choices switched off
        int click;                  // choice the operator clicks, -1 none
        const char* expected;
    };
    // The expected strings show that choice 0 is DP, that the first enabled choice is taken when
    // nothing is clicked, and that clicking choice 5 gives YZ.
    const Case cases[] = {
        {"only the datum point left", {1, 2, 3, 4, 5, 6}, -1, "SetFeature|DP|1"},
        {"first choices off, one clicked", {0, 1}, 5, "SetFeature|YZ|2"},
        {"first enabled choice taken", {0}, -1, "SetFeature|XA|3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeSetup setup;
        // The lambda captures c by reference, which holds because the whole case runs inside this
        // loop iteration.
        setup.configure = [&](Dispatch& select) {
            for (int i : c.disabled) select.call("SetDatumFeature", i, false);
        };
        ProbeDialog* probe = startProbe(mixedFeatures(), setup);
        OperatorScript script;
        // Tab 1 shows the frame picture instead of the list, and OK is enabled there because a
        // frame choice is already set.
        auto& dialog = script.expect("FormSelectFeature").run([](QWidget* dialog) {
            clickTab(dialog, 1);
            EXPECT_TRUE(
                dialog->findChild<QWidget*>(QStringLiteral("picSelectFeature(1)"))->isVisible());
            EXPECT_FALSE(featureList(dialog)->isVisible());
            EXPECT_TRUE(button(dialog, "cmdOK")->isEnabled());
        });
        if (c.click >= 0)
            dialog.click(QStringLiteral("optRefFrame(%1)").arg(c.click));
        dialog
            .run([](QWidget* dialog) {
                // One choice at a time, across the three frames.
                int set = 0;
                // The seven radio buttons optRefFrame(0) to (6) act as one exclusive group
                // spanning the three frames.
                for (int i = 0; i < 7; ++i)
                    set +=
                        dialog->findChild<QRadioButton*>(QStringLiteral("optRefFrame(%1)").arg(i))
                            ->isChecked();
                EXPECT_EQ(set, 1);
            })
            .click("cmdOK");
        pressFeatureButton(probe);
        script.finish();
        // The frame choice reaches the parent as a SetFeature call with its name and a number.
        EXPECT_EQ(probe->parent->callsTo("SetFeature"), (std::vector<std::string>{c.expected}));
    }
}

TEST_F(FeatureSelectionTest, referenceFrameTabCanBeRemoved) {
    ProbeSetup setup;
    setup.configure = [](Dispatch& select) {
        // Calling this twice checks that removing a missing tab is ignored rather than failing.
        select.call("DisableRefFrameFeatures");
        select.call("DisableRefFrameFeatures");  // already gone: nothing happens
    };
    ProbeDialog* probe = startProbe(mixedFeatures(), setup);
    OperatorScript script;
    script.expect("FormSelectFeature")
        .run([](QWidget* dialog) { EXPECT_EQ(tabCount(dialog), 1); })
        .click("cmdCancel");
    pressFeatureButton(probe);
    script.finish();
    // Cancel returns 2, while OK returned 1 in the tests above.
    EXPECT_EQ(probe->lastResult, 2);
}

TEST_F(FeatureSelectionTest, multipleSelectionMarksChosenEntriesAndReturnsThemInListOrder) {
    ProbeSetup setup;
    // A count of 3 selects multiple selection; this test shows OK enabled with 3 chosen and
    // disabled with 1 or 2.
    setup.multiSelect = Variant::i2(3);
    // The table preselects CIR2 but not X29, whose type the list cannot return.
    setup.table = featureTable({{"CIR2", 5}, {"X29", 29}});
    ProbeDialog* probe = startProbe(mixedFeatures(), setup);
    const int beepsBefore = BeepCount();
    OperatorScript script;
    script.expect("FormSelectFeature")
        .run([](QWidget* dialog) {
            // Multiple selection drops the reference-frame tab and shows the selection label and
            // count.
            EXPECT_EQ(tabCount(dialog), 1);
            EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("lblFeatSel"))->isVisible());
            EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("lblFeatSelCount"))->isVisible());
            // A name of the table is chosen, unless the list cannot return its type.
            EXPECT_EQ(listEntries(dialog)[3], "X29|" + GetResString(110042) + "|FNULL");
            // Chosen entries carry an S tag in place of G.
            EXPECT_EQ(listEntries(dialog)[4], "CIR2|" + typeName(5) + "|S5");
            EXPECT_EQ(countShown(dialog), "1");
            EXPECT_FALSE(button(dialog, "cmdOK")->isEnabled());
        })
        .choose("lvFeatures", "X29")
        .choose("lvFeatures", "PNT1")
        .choose("lvFeatures", "CIR1")
        .run([](QWidget* dialog) {
            EXPECT_EQ(countShown(dialog), "3");
            EXPECT_TRUE(button(dialog, "cmdOK")->isEnabled());
        })
        .choose("lvFeatures", "CIR1")
        .run([](QWidget* dialog) {
            // Choosing CIR1 again unchooses it, which returns its tag to G and disables OK at two.
            EXPECT_EQ(listEntries(dialog)[1], "CIR1|" + typeName(4) + "|G4");
            EXPECT_EQ(countShown(dialog), "2");
            EXPECT_FALSE(button(dialog, "cmdOK")->isEnabled());
        })
        .choose("lvFeatures", "SLOT1")
        .run([](QWidget* dialog) {
            // SLOT1 can be chosen even though its code has no chosen picture.
            EXPECT_EQ(listEntries(dialog)[2], "SLOT1|" + typeName(25) + "|S25");
            EXPECT_EQ(listEntries(dialog)[3], "X29|" + GetResString(110042) + "|FNULL");
        })
        .click("cmdOK");
    pressFeatureButton(probe);
    script.finish();
    EXPECT_GT(BeepCount(), beepsBefore) << "choosing an unknown type is refused audibly";
    EXPECT_EQ(probe->lastResult, 1);
    // The table holds the chosen names in list order (PNT1, SLOT1, CIR2), not in the order they
    // were chosen.
    EXPECT_EQ(columnsOf(probe->lastTable), (std::vector<std::pair<std::string, int16_t>>{
                                               {"PNT1", 1}, {"SLOT1", 25}, {"CIR2", 5}}));
    // Multiple selection reports through the table only and never calls SetFeature.
    EXPECT_TRUE(probe->parent->callsTo("SetFeature").empty());
}

TEST_F(FeatureSelectionTest, cancellingMultipleSelectionLeavesTheTableAsItWas) {
    // Each way of leaving without OK must give the same result.
    for (const char* how : {"cmdCancel", "close box", "Escape"}) {
        SCOPED_TRACE(how);
        ProbeSetup setup;
        setup.multiSelect = Variant::i2(2);
        setup.table = featureTable({{"CIR2", 5}});
        ProbeDialog* probe = startProbe(mixedFeatures(), setup);
        OperatorScript script;
        auto& dialog = script.expect("FormSelectFeature").choose("lvFeatures", "PNT1");
        if (std::string(how) == "cmdCancel")
            dialog.click("cmdCancel");
        else if (std::string(how) == "close box")
            dialog.closeBox();
        else
            dialog.pressKey(Qt::Key_Escape);
        pressFeatureButton(probe);
        script.finish();
        EXPECT_EQ(probe->lastResult, 2);
        // The table argument still compares equal to the one passed in and still holds only CIR2.
        EXPECT_EQ(probe->lastTable.toArray(), setup.table);
        EXPECT_EQ(columnsOf(probe->lastTable),
                  (std::vector<std::pair<std::string, int16_t>>{{"CIR2", 5}}));
    }
}

TEST_F(FeatureSelectionTest, measuringInMultipleSelectionListsNewFeaturesOnTop) {
    HostConfig config = mixedFeatures();
    // One queued successful measurement yields SLOT9 with type code 25.
    config.measurements = {{true, "SLOT9", 25, {}}};
    ProbeSetup setup;
    setup.multiSelect = Variant::i2(1);
    ProbeDialog* probe = startProbe(config, setup);
    OperatorScript script;
    script.expect("FormSelectFeature")
        .click("tbMeasure(2)")
        .click("tbMeasure(1)")
        .run([&](QWidget* dialog) {
            // In multiple selection a measurement leaves the dialog open.
            EXPECT_TRUE(dialog->isVisible());
            std::vector<std::string> entries = listEntries(dialog);
            ASSERT_EQ(entries.size(), 7u);
            EXPECT_EQ(entries[0], "PNT2|" + typeName(1) + "|G1");
            // Above code 22 a new feature cannot be chosen.
            EXPECT_EQ(entries[1], "SLOT9|" + typeName(25) + "|FNULL");
            EXPECT_EQ(entries[2], "PNT1|" + typeName(1) + "|G1");
        })
        .click("cmdCancel");
    pressFeatureButton(probe);
    script.finish();
    const auto& posted = host().model()->posted;
    // The instructions are posted in click order, button 2's circle before button 1's point.
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].text, "AG Tressik.Measure Circle");
    EXPECT_EQ(posted[1].text, "AG Tressik.Measure Point");
    EXPECT_FALSE(posted[0].errorCheck);
    // The parent's feature query is refreshed once per measurement.
    EXPECT_EQ(probe->parent->callsTo("RefreshFeatureQuery").size(), 2u);
}

TEST_F(FeatureSelectionTest, measuringInSingleSelectionReturnsTheNewFeatureAtOnce) {
    // The /MEASURE option on the command line sets the prefix of the instruction that the measure
    // buttons post.
    ProbeDialog* probe = startProbe(mixedFeatures(), {}, "/MEASURE=Tressik.Measure");
    OperatorScript script;
    // In single selection a measurement ends the dialog as OK and returns the new feature, here
    // PLN1 with code 2 from the plane button.
    script.expect("FormSelectFeature").click("tbMeasure(10)");
    pressFeatureButton(probe);
    script.finish();
    EXPECT_EQ(host().model()->postedTexts(),
              (std::vector<std::string>{"AG Tressik.Measure Plane"}));
    EXPECT_EQ(probe->lastResult, 1);
    EXPECT_EQ(probe->parent->callsTo("SetFeature"),
              (std::vector<std::string>{"SetFeature|PLN1|2"}));
}

TEST_F(FeatureSelectionTest, failedMeasurementLeavesTheListAndTheDialogOpen) {
    HostConfig config = mixedFeatures();
    // A failed measurement gives no name and type -1.
    config.measurements = {{false, "", -1, {}}};
    ProbeDialog* probe = startProbe(config, {});
    OperatorScript script;
    script.expect("FormSelectFeature")
        .click("tbMeasure(1)")
        .run([](QWidget* dialog) {
            EXPECT_TRUE(dialog->isVisible());
            // Still the five host entries, because nothing is added after a failure.
            EXPECT_EQ(listEntries(dialog).size(), 5u);
        })
        .click("cmdCancel");
    pressFeatureButton(probe);
    script.finish();
    EXPECT_EQ(probe->lastResult, 2);
    // The parent is never asked for the last feature after a failed measurement.
    EXPECT_TRUE(probe->parent->callsTo("GetLastFeature").empty());
}

TEST_F(FeatureSelectionTest, measuringInstructionThatCannotBeSentEndsTheDialog) {
    struct Case {
        const char* what;
        bool refused;  // else the host terminates the agent while it measures
    };
    for (const Case& c : {Case{"host refuses", true}, Case{"host terminates", false}}) {
        SCOPED_TRACE(c.what);
        HostConfig config = mixedFeatures();
        if (c.refused) {
            // CommandPost raises an error for any AG instruction.
            config.raises = {{"", "CommandPost", InstructionMatch{"AG", -1}, 5, "refused"}};
        } else {
            // The host never completes the instruction and instead terminates the agent.
            config.completion = {CompletionTiming::Never, 0};
            config.hostCalls = {{{"AG", -1}, "Terminate", 10}};
        }
        ProbeDialog* probe = startProbe(config, {});
        OperatorScript script;
        script.expect("FormSelectFeature").click("tbMeasure(1)");
        // Both ways end in a message box, which the script closes with its first button before the
        // dialog cancels.
        script.expect("frmMessageBox")
            .run([](QWidget* box) {
                EXPECT_EQ(box->windowTitle().toStdString(), GetResString(121049));
            })
            .click("cmdButton(1)");
        pressFeatureButton(probe);
        script.finish();
        EXPECT_EQ(probe->lastResult, 2);
        EXPECT_TRUE(probe->parent->callsTo("SetFeature").empty());
        // The agent's Context outlives a refused post but is gone after termination.
        EXPECT_EQ(host().agent()->get("Context").hasObject(), c.refused);
    }
}

TEST_F(FeatureSelectionTest, measureButtonsFollowSetMeasureAndTheCadPathMode) {
    struct Case {
        const char* cmdLine;
        std::vector<bool> enabled;
    };
    // With SetMeasure turning off 3 and 11, only those buttons are disabled; with /FILE on the
    // command line all eleven are disabled.
    const Case cases[] = {
        {"", {true, true, false, true, true, true, true, true, true, true, false}},
        {"/FILE=cad.txt", std::vector<bool>(11, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmdLine);
        ProbeSetup setup;
        setup.configure = [](Dispatch& select) {
            select.call("SetMeasure", 3, false);
            select.call("SetMeasure", 11, false);
        };
        ProbeDialog* probe = startProbe(mixedFeatures(), setup, c.cmdLine);
        OperatorScript script;
        script.expect("FormSelectFeature")
            .run([&](QWidget* dialog) { EXPECT_EQ(measureButtonsEnabled(dialog), c.enabled); })
            .click("cmdCancel");
        pressFeatureButton(probe);
        script.finish();
    }
}

TEST_F(FeatureSelectionTest, hostCallsWhileTheDialogIsOpenActOnIt) {
    ProbeDialog* probe = startProbe(mixedFeatures(), {});
    OperatorScript script;
    script.expect("FormSelectFeature").run([&](QWidget* dialog) {
        // Disable and enable reach both the selection dialog and the probe dialog under it.
        host().callAgent("PostDisable");
        EXPECT_FALSE(dialog->isEnabled());
        EXPECT_FALSE(probe->isEnabled());
        host().callAgent("PostEnable");
        EXPECT_TRUE(dialog->isEnabled());
        EXPECT_TRUE(probe->isEnabled());
        host().callAgent("ShowSelf");
        // Activation happens asynchronously, so the test polls for up to two seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog; }, 2000));
        // Terminate closes the dialog as a cancel, giving result 2 with no SetFeature call.
        host().callAgent("Terminate");
        EXPECT_FALSE(dialog->isVisible());
    });
    pressFeatureButton(probe);
    script.finish();
    EXPECT_EQ(probe->lastResult, 2);
    EXPECT_TRUE(probe->parent->callsTo("SetFeature").empty());
    EXPECT_FALSE(host().agent()->get("Context").hasObject());
}

TEST_F(FeatureSelectionTest, layoutHelpAndDeferredToolbarResize) {
    ProbeDialog* probe = startProbe(mixedFeatures(), {});
    OperatorScript script;
    script.expect("FormSelectFeature")
        .run([&](QWidget* dialog) {
            QWidget* toolbar = dialog->findChild<QWidget*>(QStringLiteral("tbMeasure"));
            // The toolbar is resized only after the dialog shows, so the test waits for its
            // height.
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return toolbar->height() == ToPixelsY(3480); }, 2000));
            const TwipsRect strip = GeometryTwips(dialog->findChild<QWidget*>("TabStrip1"));
            const TwipsRect ok = GeometryTwips(button(dialog, "cmdOK"));
            const TwipsRect cancel = GeometryTwips(button(dialog, "cmdCancel"));
            const TwipsRect help = GeometryTwips(button(dialog, "cmdHelp"));
            // The OK, Cancel and Help buttons sit right-aligned to the tab strip, 120 twips apart;
            // the 15-twip tolerance absorbs pixel rounding.
            EXPECT_NEAR(help.left + help.width, strip.left + strip.width, 15);
            EXPECT_NEAR(cancel.left + cancel.width + 120, help.left, 15);
            EXPECT_NEAR(ok.left + ok.width + 120, cancel.left, 15);
            EXPECT_EQ(ok.top, help.top);
            // The dialog is as wide as the strip plus equal side margins, and 120 twips taller
            // than the bottom of the button row.
            EXPECT_NEAR(ToTwipsX(dialog->width()), 2 * strip.left + strip.width, 15);
            EXPECT_NEAR(ToTwipsY(dialog->height()), help.top + help.height + 120, 15);
            // Every control lies inside the dialog, the bottom row below the tab strip.
            EXPECT_GE(help.top, strip.top + strip.height);
        })
        .click("cmdHelp")
        .click("cmdCancel");
    pressFeatureButton(probe);
    script.finish();
    // Pressing Help opens help once with the form's context id and an owner window.
    ASSERT_EQ(help->calls.size(), 1u);
    EXPECT_EQ(help->calls[0].contextId, 7009);
    EXPECT_NE(help->calls[0].window, nullptr);
}

}  // namespace
}  // namespace quorbel::test
