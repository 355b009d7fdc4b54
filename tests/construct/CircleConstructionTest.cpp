/*
 * Checks the circle construction agent through its dialog: the method choice, the feature and
 * value boxes, the axis box, and what each method posts to the host and hands over. Every method
 * ends with SF NEW1 and RP 0,1 after its own instructions, which expectConstruction checks. Values
 * reach the value box by typing, pasting, dropping or a touch-screen keypad. The tests hold every
 * way to one rule: a number in the process's locale, sent with a period as the separator and never
 * in exponent form. Locales are switched per case with ProcessLocale, and each case ends with
 * Terminate.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <optional>

#include "GalleryHarness.h"
#include "HandOverCheck.h"
#include "OperatorScript.h"
#include "ProcessLocale.h"
#include "forms/Beep.h"
#include "forms/modMessageBox.h"
#include "services/modStringRes.h"

using namespace quorbel;
using namespace quorbel::test;

namespace {

// Newest first: three points, two cones, two spheres and two planes.
std::vector<Feature> circleHost() {
    // Listed newest first, as the host gives them. The methods default to the newest of a kind, as
    // the expected instructions show: PNT3 to PNT1 for the points, and CON2, SPH2 and PLN2 for the
    // others.
    return {feature("PNT3", 1),  feature("PNT2", 1),  feature("PNT1", 1),
            feature("CON2", 13), feature("CON1", 14), feature("SPH2", 7),
            feature("SPH1", 8),  feature("PLN2", 2),  feature("PLN1", 2)};
}

// Resource text as a QString, to compare with widget texts.
QString str(int32_t id) {
    return QString::fromStdString(GetResString(id));
}

class CircleTest : public GalleryHarness {
  protected:
    // Runs the harness's teardown first, then turns the large messages off so that a touch-screen
    // test does not leave them on for the next test.
    void TearDown() override {
        GalleryHarness::TearDown();
        SetMessageTouchMode(false);  // a touch-screen agent switches the large messages on
    }
    // The circle dialog of a touch-screen session, with a method chosen.
    QWidget* startOnTouchScreen(const char* method) {
        HostConfig config;
        config.features = circleHost();
        config.sessionProperties["TOUCHSCREEN"] = true;
        // Returns null when the dialog was not made, which leaves the caller's ASSERT_NE to fail.
        QWidget* dialog = start("Quorbel.CircleAgent", config);
        if (dialog)
            chooseMethod(dialog, method);
        return dialog;
    }
    // Slot 0 shows the cone or sphere. Slot 1 is either a second feature (the plane) or the typed
    // value, depending on the method.
    static QLineEdit* box(QWidget* dialog, int slot) {
        return dialog->findChild<QLineEdit*>(QString("txtFeature(%1)").arg(slot));
    }
    static QComboBox* axisBox(QWidget* dialog) {
        return dialog->findChild<QComboBox*>("cboPerpAxis");
    }
    static QString title(QWidget* dialog, int slot) {
        return dialog->findChild<QLabel*>(QString("lblFeatureTitle(%1)").arg(slot))->text();
    }
    // Pastes through the box's own context menu, past the key filter.
    static void paste(QWidget* dialog, const QString& text) {
        QApplication::clipboard()->setText(text);
        // The box's standard context menu acts on the box itself, so Paste inserts the clipboard
        // text the way a user would, without any key events.
        std::unique_ptr<QMenu> menu(box(dialog, 1)->createStandardContextMenu());
        QAction* action = nullptr;
        for (QAction* entry : menu->actions())
            if (entry->text().remove(u'&').startsWith("Paste"))
                action = entry;
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
    }
    // Drops the text onto the box, as from another window.
    static void drop(QWidget* dialog, const QString& text) {
        QLineEdit* target = box(dialog, 1);
        QMimeData data;
        data.setText(text);
        const QPoint at = target->rect().center();
        // Enter, move and drop are sent in this order at the box's centre, offering a copy, as a
        // drag from another window delivers them.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
    }
    // Types into the value box key by key, through its key filter.
    static void typeValue(QWidget* dialog, const QString& keys) {
        QLineEdit* value = box(dialog, 1);
        // Focus first so that keyClicks reach the box. Each character goes through as its own key
        // press, so refused keys beep and are dropped one by one.
        value->setFocus();
        QTest::keyClicks(value, keys);
    }
    // What the host received: the instructions, then the accumulator handed over, which must
    // hold the same instructions after 3 and "Construct" with the name.
    void expectConstruction(const std::vector<std::string>& instructions) {
        // The result is named NEW1 and the report adds RP 0,1, so both follow whatever the method
        // sent.
        std::vector<std::string> expected = instructions;
        expected.push_back("SF NEW1");
        expected.push_back("RP 0,1");
        EXPECT_EQ(posted(), expected);
        ExpectOneHandOver(*host->model(), "NEW1", expected);
    }
};

}  // namespace

TEST_F(CircleTest, everyMethodSendsItsInstruction) {
    struct Case {
        const char* key;
        const char* locale;  // nullptr: the process's own
        QString typed;       // into the value box
        std::vector<std::string> instructions;
    };
    // A locale's decimal comma is sent as a period: 12,5 typed under de_DE posts KK R,12.5,CON2.
    // Plane methods need no value and send the plane first, then the cone or sphere.
    const Case cases[] = {
        {"CircleThroughPoints",
         nullptr,
         "",
         {"CB INTERNAL", "BM INTERNAL,PNT3", "BM INTERNAL,PNT2", "BM INTERNAL,PNT1", "CM OFF",
          "BC INTERNAL"}},
        {"CircleConeRadius", "en_US", "10", {"KK R,10,CON2"}},
        {"CircleConeRadius", "de_DE", "12,5", {"KK R,12.5,CON2"}},
        {"CircleConeApexDistance", "en_US", "-4.5", {"KK O,-4.5,CON2"}},
        {"CircleConePlane", nullptr, "", {"KK I,PLN2,CON2"}},
        {"CircleConeAxis", "de_DE", "-0,75", {"KK X,-0.75,CON2"}},
        {"CircleSphereRadius", "de_DE", "7,25", {"KK R,7.25,SPH2"}},
        {"CircleSphereCentreDistance", "en_US", "-3", {"KK O,-3,SPH2"}},
        {"CircleSpherePlane", nullptr, "", {"KK I,PLN2,SPH2"}},
        {"CircleSphereAxis", "en_US", "20", {"KK X,20,SPH2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + (c.locale ? c.locale : "") + " " +
                     c.typed.toStdString());
        // Set only when the case names a locale; the ProcessLocale lives until the end of this
        // iteration.
        std::optional<ProcessLocale> locale;
        if (c.locale)
            locale.emplace(c.locale);
        QWidget* dialog = start("Quorbel.CircleAgent", circleHost());
        ASSERT_NE(dialog, nullptr);
        chooseMethod(dialog, c.key);
        if (!c.typed.isEmpty()) {
            EXPECT_FALSE(button(dialog, "cmdOK")->isEnabled()) << "no value yet";
            typeValue(dialog, c.typed);
            // The box shows the text as typed, in the locale's own form.
            EXPECT_EQ(box(dialog, 1)->text(), c.typed);
        }
        clickOk(dialog);
        expectConstruction(c.instructions);
        EXPECT_EQ(report->lastMode(), 2000);
        host->callAgent("Terminate");
    }
}

TEST_F(CircleTest, axisBoxStartsFromTheHostsLastAxisAndSendsTheChosenOne) {
    struct Case {
        // The host value the axis box starts from.
        int16_t s3;
        const char* selected;
    };
    // 2, 3 and 4 are the host's X, Y and Z; anything else leaves X.
    const Case cases[] = {{2, "X"}, {3, "Y"}, {4, "Z"}, {0, "X"}, {1, "X"}, {5, "X"}, {-3, "X"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s3);
        HostConfig config;
        config.features = circleHost();
        config.s3 = c.s3;
        QWidget* dialog = start("Quorbel.CircleAgent", config);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(axisBox(dialog)->currentText(), c.selected);
        // The axis box stays hidden until an axis method is chosen.
        EXPECT_FALSE(axisBox(dialog)->isVisible());
        host->callAgent("Terminate");
    }

    HostConfig config;
    config.features = circleHost();
    // An s3 of 4 makes Z the starting axis for the rest of this test.
    config.s3 = 4;
    QWidget* dialog = start("Quorbel.CircleAgent", config);
    ASSERT_NE(dialog, nullptr);
    chooseMethod(dialog, "CircleConeAxis");
    EXPECT_TRUE(axisBox(dialog)->isVisible());
    EXPECT_EQ(QStringList({"X", "Y", "Z"}),
              QStringList({axisBox(dialog)->itemText(0), axisBox(dialog)->itemText(1),
                           axisBox(dialog)->itemText(2)}));
    typeValue(dialog, "20");
    // The axis stays through method changes, the value does not.
    chooseMethod(dialog, "CircleSphereRadius");
    EXPECT_FALSE(axisBox(dialog)->isVisible());
    chooseMethod(dialog, "CircleSphereAxis");
    EXPECT_EQ(axisBox(dialog)->currentText(), "Z");
    EXPECT_EQ(box(dialog, 1)->text(), "");
    // Index 1 is Y, so the sphere axis instruction carries Y instead of the X seen in the other
    // tests.
    axisBox(dialog)->setCurrentIndex(1);
    typeValue(dialog, "20");
    clickOk(dialog);
    expectConstruction({"KK Y,20,SPH2"});
}

TEST_F(CircleTest, withoutCommonDataAtLoadTheOperatorIsToldAndXStays) {
    HostConfig config;
    config.features = circleHost();
    config.s3 = 4;
    config.commonDataOpens = false;
    QWidget* dialog = nullptr;
    {
        // The script is scoped around start because the message is expected while the dialog
        // loads.
        OperatorScript script;
        script.expect("frmMessageBox")
            .run([](QWidget* box) {
                EXPECT_TRUE(box->findChild<QLabel*>("lblMsg")->text().toStdString().find(
                                GetResString(121066)) != std::string::npos);
            })
            .click("cmdButton(1)");
        dialog = start("Quorbel.CircleAgent", config);
    }
    ASSERT_NE(dialog, nullptr);
    // Without common data the host's s3 of 4 is not applied, so X stays; the three points are
    // still found and the button offers them.
    EXPECT_EQ(axisBox(dialog)->currentText(), "X");
    EXPECT_EQ(button(dialog, "cmdFeature(0)")->text().toStdString(),
              GetResStringFormatted(117027, {Variant(std::string("3"))}));
}

// The box takes whatever text is pasted or dropped. OK is enabled only when that text is a single
// number in the current locale that the method accepts.
TEST_F(CircleTest, okTakesOnlyANumberWhateverWayItReachedTheValueBox) {
    enum class Way { Typed, Pasted, Dropped };
    struct Case {
        const char* locale;
        const char* key;
        Way way;
        QString text;
        std::string sent;  // empty: OK stays disabled
    };
    // A lone sign or separator is not a number, and 1.5.2 has two separators. A period is foreign
    // under de_DE and a comma under en_US. Spaces around a number and an exponent are allowed, and
    // 1e-5 is sent as 0.00001.
    const Case cases[] = {
        {"en_US", "CircleConeRadius", Way::Typed, "-", ""},
        {"de_DE", "CircleConeRadius", Way::Typed, ",", ""},
        {"de_DE", "CircleConeRadius", Way::Typed, "-,", ""},
        {"en_US", "CircleConeRadius", Way::Pasted, "-", ""},
        {"en_US", "CircleConeRadius", Way::Pasted, "abc", ""},
        {"en_US", "CircleConeRadius", Way::Pasted, "1,5", ""},  // not one number here
        {"de_DE", "CircleConeRadius", Way::Pasted, "1.5", ""},
        {"en_US", "CircleConeAxis", Way::Dropped, "1.5.2", ""},
        {"en_US", "CircleSphereRadius", Way::Pasted, "-5", ""},  // never a negative radius
        {"en_US", "CircleConeRadius", Way::Pasted, "2.5", "KK R,2.5,CON2"},
        {"de_DE", "CircleConeApexDistance", Way::Dropped, "-2,5", "KK O,-2.5,CON2"},
        {"en_US", "CircleSphereAxis", Way::Pasted, " 1e-5 ", "KK X,0.00001,SPH2"},
        {"de_DE", "CircleSphereCentreDistance", Way::Typed, "0,125", "KK O,0.125,SPH2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.key + " " + c.text.toStdString());
        // Unlike in the first test, every case here names a locale.
        test::ProcessLocale locale(c.locale);
        QWidget* dialog = start("Quorbel.CircleAgent", circleHost());
        ASSERT_NE(dialog, nullptr);
        chooseMethod(dialog, c.key);
        if (c.way == Way::Typed)
            typeValue(dialog, c.text);
        else if (c.way == Way::Pasted)
            paste(dialog, c.text);
        else
            drop(dialog, c.text);
        EXPECT_EQ(box(dialog, 1)->text(), c.text) << "the box holds what reached it";
        EXPECT_EQ(button(dialog, "cmdOK")->isEnabled(), !c.sent.empty());
        if (!c.sent.empty()) {
            clickOk(dialog);
            expectConstruction({c.sent});
        }
        host->callAgent("Terminate");
    }
}

// Every method change retitles slot 1, locks or unlocks it, and clears any value in it. Slot 0
// always holds the newest cone or sphere next to a "..." button.
TEST_F(CircleTest, valueBoxIsRetitledUnlockedAndClearedOnEveryMethodChange) {
    QWidget* dialog = start("Quorbel.CircleAgent", circleHost());
    ASSERT_NE(dialog, nullptr);
    // A locked box takes the button face colour and an open one the base colour; both are read
    // from the dialog's palette before any change.
    const QColor face = dialog->palette().color(QPalette::Button);
    const QColor window = dialog->palette().color(QPalette::Base);
    // Method 1: the large button only.
    EXPECT_FALSE(box(dialog, 0)->isVisible());
    EXPECT_FALSE(box(dialog, 1)->isVisible());
    EXPECT_FALSE(button(dialog, "cmdFeature(1)")->isVisible());
    EXPECT_TRUE(button(dialog, "cmdOK")->isEnabled());

    struct Step {
        const char* key;
        int32_t title1;        // slot 1's title
        bool valueBox;         // slot 1 takes a typed value
        QString slot0, slot1;  // what the boxes show after the change
    };
    // Radius methods title slot 1 with 117028, distance and axis methods with 117029, and plane
    // methods with 117006, together with a feature button instead of a value.
    const Step steps[] = {
        {"CircleConeRadius", 117028, true, "CON2", ""},
        {"CircleConeApexDistance", 117029, true, "CON2", ""},
        {"CircleConePlane", 117006, false, "CON2", "PLN2"},
        {"CircleConeAxis", 117029, true, "CON2", ""},
        {"CircleSphereRadius", 117028, true, "SPH2", ""},
        {"CircleSphereRadius", 117028, true, "SPH2", ""},  // the same method again
        {"CircleSphereCentreDistance", 117029, true, "SPH2", ""},
        {"CircleSpherePlane", 117006, false, "SPH2", "PLN2"},
        {"CircleSphereAxis", 117029, true, "SPH2", ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        typeValue(dialog, "42");  // refused by a locked box, cleared from an open one
        chooseMethod(dialog, s.key);
        EXPECT_EQ(title(dialog, 1), str(s.title1));
        EXPECT_EQ(title(dialog, 0), str(117005));
        EXPECT_EQ(box(dialog, 0)->text(), s.slot0);
        EXPECT_EQ(box(dialog, 1)->text(), s.slot1);
        EXPECT_TRUE(box(dialog, 0)->isReadOnly());
        EXPECT_EQ(box(dialog, 0)->palette().color(QPalette::Base), face);
        EXPECT_EQ(box(dialog, 1)->isReadOnly(), !s.valueBox);
        EXPECT_EQ(box(dialog, 1)->palette().color(QPalette::Base), s.valueBox ? window : face);
        EXPECT_EQ(button(dialog, "cmdFeature(1)")->isVisible(), !s.valueBox);
        EXPECT_TRUE(button(dialog, "cmdFeature(0)")->isVisible());
        EXPECT_EQ(button(dialog, "cmdFeature(0)")->text(), "...");
        EXPECT_EQ(button(dialog, "cmdOK")->isEnabled(), !s.valueBox);
        if (s.valueBox) {
            // OK follows the value as it is typed and erased.
            typeValue(dialog, "7");
            EXPECT_TRUE(button(dialog, "cmdOK")->isEnabled());
            QTest::keyClick(box(dialog, 1), Qt::Key_Backspace);
            EXPECT_FALSE(button(dialog, "cmdOK")->isEnabled());
        }
    }
    // Back to the points: the set found at load is kept, and the boxes go.
    chooseMethod(dialog, "CircleThroughPoints");
    EXPECT_FALSE(box(dialog, 0)->isVisible());
    EXPECT_FALSE(axisBox(dialog)->isVisible());
    EXPECT_TRUE(button(dialog, "cmdOK")->isEnabled());
    // Still three points, as found when the dialog loaded.
    EXPECT_EQ(button(dialog, "cmdFeature(0)")->text().toStdString(),
              GetResStringFormatted(117027, {Variant(std::string("3"))}));
}

// Each refused key beeps once and leaves the box unchanged.
TEST_F(CircleTest, valueBoxTakesNumbersOnlyAndNoMinusForASphereRadius) {
    struct Case {
        const char* key;
        QString typed;
        QString shown;
        int refused;  // beeps
    };
    // For a sphere radius the minus is refused, so -5 shows 5 with one beep. In 1.2.3 only the
    // second period is refused, giving 1.23. In 2a,b the a, the comma and the b are refused, three
    // beeps, leaving 2.
    const Case cases[] = {
        {"CircleConeRadius", "-5", "-5", 0},
        {"CircleConeApexDistance", "-5", "-5", 0},
        {"CircleConeAxis", "-5", "-5", 0},
        {"CircleSphereRadius", "-5", "5", 1},
        {"CircleSphereCentreDistance", "-5", "-5", 0},
        {"CircleSphereAxis", "-5", "-5", 0},
        {"CircleConeRadius", "5-", "5", 1},        // a minus only in front
        {"CircleConeRadius", "1.2.3", "1.23", 1},  // one decimal separator
        {"CircleSphereRadius", "2a,b", "2", 3},    // letters and a foreign separator
    };
    // One locale for all cases, so the period is the separator and the comma is foreign.
    test::ProcessLocale locale("en_US");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.typed.toStdString());
        QWidget* dialog = start("Quorbel.CircleAgent", circleHost());
        ASSERT_NE(dialog, nullptr);
        chooseMethod(dialog, c.key);
        // Beeps are counted from here, so earlier ones do not count.
        const int before = BeepCount();
        typeValue(dialog, c.typed);
        EXPECT_EQ(box(dialog, 1)->text(), c.shown);
        EXPECT_EQ(BeepCount() - before, c.refused);
        host->callAgent("Terminate");
    }
}

TEST_F(CircleTest, focusSelectsTheWholeValue) {
    QWidget* dialog = start("Quorbel.CircleAgent", circleHost());
    ASSERT_NE(dialog, nullptr);
    chooseMethod(dialog, "CircleConeRadius");
    typeValue(dialog, "12");
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    // OK takes focus first so that the box gains it afresh.
    button(dialog, "cmdOK")->setFocus();
    // Not a tab: the box itself selects nothing then.
    box(dialog, 1)->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(box(dialog, 1)->selectedText(), "12");
    // Typing replaces the selected value.
    QTest::keyClicks(box(dialog, 1), "3");
    EXPECT_EQ(box(dialog, 1)->text(), "3");
}

// When a method's feature is missing, the slot that needs it shows the 117017 text, and OK stays
// disabled even with a value typed.
TEST_F(CircleTest, missingFeatureShowsTheEmptySlotAndKeepsOkDisabled) {
    struct Case {
        std::vector<Feature> features;
        const char* key;
        QString typed;
        int emptySlot;
    };
    // A cone alone leaves slot 1 without a plane, and a sphere alone does the same for the sphere
    // plane. A plane alone leaves no sphere for slot 0. A cone and a plane, or a sphere alone,
    // leave slot 0 empty for the other kind's method.
    const Case cases[] = {
        {{feature("CON1", 13)}, "CircleConePlane", "", 1},
        {{feature("SPH1", 7)}, "CircleSpherePlane", "", 1},
        {{feature("PLN1", 2)}, "CircleSpherePlane", "", 0},
        {{feature("CON1", 13), feature("PLN1", 2)}, "CircleSphereRadius", "5", 0},
        {{feature("SPH1", 7)}, "CircleConeAxis", "5", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        QWidget* dialog = start("Quorbel.CircleAgent", c.features);
        ASSERT_NE(dialog, nullptr);
        chooseMethod(dialog, c.key);
        if (!c.typed.isEmpty())
            typeValue(dialog, c.typed);
        EXPECT_EQ(box(dialog, c.emptySlot)->text(), str(117017));
        EXPECT_FALSE(button(dialog, "cmdOK")->isEnabled());
        host->callAgent("Terminate");
    }
}

// Four points: after the choice in the selection dialog all four are used, sent newest first.
TEST_F(CircleTest, fourPointsAreSentThroughBcInternal) {
    std::vector<Feature> features{feature("PNT4", 1), feature("PNT3", 1), feature("PNT2", 1),
                                  feature("PNT1", 1), feature("CON1", 13)};
    QWidget* dialog = start("Quorbel.CircleAgent", features);
    ASSERT_NE(dialog, nullptr);
    {
        OperatorScript script;
        // PNT1, the oldest, is chosen in the selection list; the button then shows text 117068
        // with the count 4.
        script.expect("FormSelectFeature").choose("lvFeatures", "PNT1").click("cmdOK");
        QTest::mouseClick(button(dialog, "cmdFeature(0)"), Qt::LeftButton);
    }
    EXPECT_EQ(button(dialog, "cmdFeature(0)")->text().toStdString(),
              GetResStringFormatted(117068, {Variant(std::string("4"))}));
    clickOk(dialog);
    expectConstruction({"CB INTERNAL", "BM INTERNAL,PNT4", "BM INTERNAL,PNT3", "BM INTERNAL,PNT2",
                        "BM INTERNAL,PNT1", "CM OFF", "BC INTERNAL"});
    // Seven method instructions come before SF, so it is at index 7 when posted and at index 9 in
    // the accumulator, which holds two more entries ahead.
    EXPECT_EQ(host->model()->accumulators.at(0).at(9).toString(), "SF NEW1");
}

// Two points are not enough here: the button shows 117066 with 2 and OK stays disabled.
TEST_F(CircleTest, tooFewPointsLeaveOkDisabled) {
    QWidget* dialog =
        start("Quorbel.CircleAgent", {feature("PNT2", 1), feature("PNT1", 1), feature("CON1", 13)});
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(button(dialog, "cmdFeature(0)")->text().toStdString(),
              GetResStringFormatted(117066, {Variant(std::string("2"))}));
    EXPECT_FALSE(button(dialog, "cmdOK")->isEnabled());
}

// On a touch screen a tap on the value box opens the keypad, whose prompt is slot 1's title. Enter
// writes the keyed number into the box in the locale's form.
TEST_F(CircleTest, touchOpensTheKeypadForTheValueBoxOnly) {
    struct Case {
        const char* locale;
        const char* key;
        std::vector<const char*> buttons;  // pressed on the keypad
        QString shown;
        std::string sent;
    };
    // cmdPeriod writes the locale's separator, a comma under de_DE. cmdSign pressed after the
    // digits still puts the minus in front, as in -2,5.
    const Case cases[] = {
        {"en_US",
         "CircleConeRadius",
         {"cmdOne", "cmdTwo", "cmdPeriod", "cmdFive"},
         "12.5",
         "KK R,12.5,CON2"},
        {"de_DE",
         "CircleConeApexDistance",
         {"cmdTwo", "cmdPeriod", "cmdFive", "cmdSign"},
         "-2,5",
         "KK O,-2.5,CON2"},
        {"en_US",
         "CircleConeAxis",
         {"cmdOne", "cmdTwo", "cmdThree", "cmdFour", "cmdFive"},
         "12345",
         "KK X,12345,CON2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        test::ProcessLocale locale(c.locale);
        QWidget* dialog = startOnTouchScreen(c.key);
        ASSERT_NE(dialog, nullptr);
        // A tap on the locked slot 0 box opens nothing: the script would fail on a keypad.
        QTest::mouseClick(box(dialog, 0), Qt::LeftButton);
        {
            OperatorScript script;
            auto& keypad = script.expect("FormKeypad").run([&](QWidget* pad) {
                EXPECT_EQ(pad->findChild<QLabel*>("lblPrompt")->text(), title(dialog, 1));
            });
            // The keypad steps are queued on the script before the tap that opens the keypad.
            for (const char* b : c.buttons) keypad.click(b);
            keypad.click("cmdEnter");
            QTest::mouseClick(box(dialog, 1), Qt::LeftButton);
        }
        EXPECT_EQ(box(dialog, 1)->text(), c.shown);
        clickOk(dialog);
        expectConstruction({c.sent});
        host->callAgent("Terminate");
    }
}

// The keypad's number meets the rules of typed text, is written as the operator would type it
// (never in exponent form), and Cancel changes nothing.
TEST_F(CircleTest, keypadAnswerMeetsTheValueBoxRulesAndCancelChangesNothing) {
    struct Case {
        const char* locale;
        const char* key;
        QString typed;  // in the box before the tap
        std::vector<const char*> buttons;
        const char* end;  // cmdEnter or cmdCancel
        QString shown;
        std::string sent;  // empty: OK stays disabled
    };
    // A keypad number shows in plain form, 0.00005 and not an exponent. Cancel leaves the box as
    // it was: either empty with OK disabled, or holding 2,5, which is then sent.
    const Case cases[] = {
        // No sign for a radius on a sphere: the sign button is off.
        {"en_US", "CircleSphereRadius", "", {"cmdFive", "cmdSign"}, "cmdEnter", "5", "KK R,5,SPH2"},
        {"en_US", "CircleConeRadius", "", {"cmdFive", "cmdSign"}, "cmdEnter", "-5", "KK R,-5,CON2"},
        {"en_US",
         "CircleConeRadius",
         "",
         {"cmdPeriod", "cmdZero", "cmdZero", "cmdZero", "cmdZero", "cmdFive"},
         "cmdEnter",
         "0.00005",
         "KK R,0.00005,CON2"},
        {"de_DE",
         "CircleSphereAxis",
         "",
         {"cmdPeriod", "cmdZero", "cmdZero", "cmdZero", "cmdZero", "cmdZero", "cmdOne"},
         "cmdEnter",
         "0,000001",
         "KK X,0.000001,SPH2"},
        {"en_US", "CircleConeRadius", "", {"cmdSeven"}, "cmdCancel", "", ""},
        {"de_DE",
         "CircleConeApexDistance",
         "2,5",
         {"cmdSeven"},
         "cmdCancel",
         "2,5",
         "KK O,2.5,CON2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.key + " " + c.end);
        test::ProcessLocale locale(c.locale);
        QWidget* dialog = startOnTouchScreen(c.key);
        ASSERT_NE(dialog, nullptr);
        if (!c.typed.isEmpty())
            typeValue(dialog, c.typed);
        {
            OperatorScript script;
            auto& keypad = script.expect("FormKeypad");
            // Each key is pressed with the mouse, so a disabled one, such as the sign for a sphere
            // radius, has no effect.
            for (const char* b : c.buttons)
                keypad.run([b](QWidget* pad) {
                    QTest::mouseClick(pad->findChild<QWidget*>(b), Qt::LeftButton);
                });
            keypad.click(c.end);
            QTest::mouseClick(box(dialog, 1), Qt::LeftButton);
        }
        EXPECT_EQ(box(dialog, 1)->text(), c.shown);
        EXPECT_EQ(button(dialog, "cmdOK")->isEnabled(), !c.sent.empty());
        if (!c.sent.empty()) {
            clickOk(dialog);
            expectConstruction({c.sent});
        }
        host->callAgent("Terminate");
    }
}
