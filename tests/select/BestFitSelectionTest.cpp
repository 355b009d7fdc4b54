/*
 * Drives the sphere construction dialog against a host holding ten points, scripting the feature
 * selection dialog that its feature button opens. Each test checks the chosen count shown on the
 * button and, where OK is pressed, the instructions posted to the host. The fixture registers the
 * classes and, for its lifetime, has the inspection report class replaced by a ScriptedReport
 * named SPH1. OperatorScript expectations are queued before the button is pressed, and finish is
 * called after the press returns.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QToolButton>
#include <cmath>

#include "HostFeatures.h"
#include "OperatorScript.h"
#include "ScriptedReport.h"
#include "SelectionTestSupport.h"
#include "agent/QuorbelClasses.h"
#include "construct/ConstructionDialogs.h"
#include "services/modStringRes.h"

namespace quorbel::test {
namespace {

// Ten points on the host, newest first: PNT10 ... PNT1.
HostConfig tenPoints() {
    HostConfig config;
    config.features = PointsOnACone(10, "PNT");
    return config;
}

std::string chosenText(int count) {
    // The button text is one formatted string resource taking the count as a 16-bit integer.
    return GetResStringFormatted(117068, {Variant::i2(static_cast<int16_t>(count))});
}

class BestFitSelectionTest : public SelectionTest {
  protected:
    BestFitSelectionTest() { RegisterQuorbelClasses(); }

    QWidget* startSphere() {
        startHost(tenPoints(), "Quorbel.SphereAgent");
        QWidget* sphere = VisibleTopLevel(QStringLiteral("FormConstructSphere"));
        EXPECT_NE(sphere, nullptr);
        // The operator works in the dialog once it is active.
        EXPECT_TRUE(QTest::qWaitFor([&] { return sphere && sphere->isActiveWindow(); }, 2000));
        return sphere;
    }

    static QString featureButtonText(QWidget* sphere) {
        // The text of this button is what the tests compare with chosenText.
        return sphere->findChild<QPushButton*>(QStringLiteral("cmdFeature(0)"))->text();
    }

  private:
    // Held as a member so the replacement lasts exactly as long as the fixture.
    ClassRegistry::Replacement scriptedReport_ =
        ClassRegistry::instance().replaceClass(InspectionReportClass, []() -> DispatchPtr {
            ReportOutcome outcome;
            outcome.name = "SPH1";
            return std::make_shared<ScriptedReport>(outcome);
        });
};

TEST_F(BestFitSelectionTest, choosingSevenFeaturesBuildsTheSphereFromThem) {
    QWidget* sphere = startSphere();
    OperatorScript script;
    script.expect("FormSelectFeature")
        .run([](QWidget* dialog) {
            // Multiple selection of at least four, the default choice marked.
            EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("lblFeatSelCount"))->text(), "4");
            std::vector<std::string> entries = listEntries(dialog);
            ASSERT_EQ(entries.size(), 10u);
            // The image key after the last '|' marks each entry: the first four, PNT10 to PNT7,
            // carry S1 and the fifth G1, so the default choice is the four newest points.
            EXPECT_EQ(entries[0].substr(entries[0].rfind('|')), "|S1");
            EXPECT_EQ(entries[3].substr(entries[3].rfind('|')), "|S1");
            EXPECT_EQ(entries[4].substr(entries[4].rfind('|')), "|G1");
            // With four chosen, measure buttons 1 to 4 are enabled and 5 to 11 are not.
            for (int i = 1; i <= 11; ++i)
                EXPECT_EQ(dialog->findChild<QToolButton*>(QStringLiteral("tbMeasure(%1)").arg(i))
                              ->isEnabled(),
                          i <= 4)
                    << "measure button " << i;
        })
        .choose("lvFeatures", "PNT9")  // not chosen any more
        .choose("lvFeatures", "PNT5")
        .choose("lvFeatures", "PNT3")
        .choose("lvFeatures", "PNT2")
        .choose("lvFeatures", "PNT1")
        .run([](QWidget* dialog) {
            // Starting from PNT10 to PNT7, toggling PNT9 off and PNT5, PNT3, PNT2 and PNT1 on
            // gives 4 - 1 + 4 = 7.
            EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("lblFeatSelCount"))->text(), "7");
        })
        .click("cmdOK");
    // The press opens the selection dialog, which the queued script answers.
    pressFeatureButton(sphere);
    script.finish();
    EXPECT_EQ(featureButtonText(sphere).toStdString(), chosenText(7));

    QTest::mouseClick(sphere->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    // The wait ends once the host model holds an accumulator, for up to 5 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host().model()->accumulators.empty(); }, 5000));
    const std::vector<std::string> sent = host().model()->postedTexts();
    // The BM lines follow the list order, newest first, and leave out PNT9, PNT6 and PNT4, the
    // three not chosen.
    EXPECT_EQ(sent, (std::vector<std::string>{
                        "CB INTERNAL", "BM INTERNAL,PNT10", "BM INTERNAL,PNT8", "BM INTERNAL,PNT7",
                        "BM INTERNAL,PNT5", "BM INTERNAL,PNT3", "BM INTERNAL,PNT2",
                        "BM INTERNAL,PNT1", "CM OFF", "BS INTERNAL", "SF SPH1"}));
}

TEST_F(BestFitSelectionTest, cancellingTheSelectionKeepsTheChoice) {
    QWidget* sphere = startSphere();
    // A first choice of five, then a selection that is cancelled after changing it.
    OperatorScript script;
    // The first selection toggles PNT1 on, making five chosen.
    script.expect("FormSelectFeature").choose("lvFeatures", "PNT1").click("cmdOK");
    script.expect("FormSelectFeature")
        .run([](QWidget* dialog) {
            EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("lblFeatSelCount"))->text(), "5");
        })
        .choose("lvFeatures", "PNT2")
        .choose("lvFeatures", "PNT10")
        .click("cmdCancel");
    pressFeatureButton(sphere);
    // The second press waits until the sphere dialog is active again after the first selection
    // closes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sphere->isActiveWindow(); }, 2000));
    pressFeatureButton(sphere);
    script.finish();
    EXPECT_EQ(featureButtonText(sphere).toStdString(), chosenText(5));
    // OK stays enabled with five chosen, one more than the minimum of four.
    EXPECT_TRUE(sphere->findChild<QPushButton*>(QStringLiteral("cmdOK"))->isEnabled());
}

}  // namespace
}  // namespace quorbel::test
