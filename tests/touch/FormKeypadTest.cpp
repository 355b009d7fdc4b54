/*
 * Tests the numeric keypad dialog in the same way. A script queues each expected dialog, clicks
 * buttons by name, checks the lblNumber display, and closes the dialog with a button, Escape or
 * the close box. A Get* request on a MakeForm keypad then shows the dialog and returns the number,
 * or the default, according to how the dialog was closed. The cases cover building the number,
 * defaults, the beep on a second separator, locale separators, which buttons each request type
 * enables, rounding of integer requests, the secure display, captions, layout, caption shrinking,
 * reuse and Terminate.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <functional>
#include <vector>

#include "OperatorScript.h"
#include "ProcessLocale.h"
#include "TouchTestSupport.h"
#include "forms/Beep.h"
#include "forms/Form.h"
#include "forms/ScreenRes.h"
#include "forms/Twips.h"
#include "touch/FormKeypad.h"

namespace quorbel {
namespace {

using test::ExpectTwips;

// The display label shows the number being built, or asterisks when the keypad is secure.
QString display(QWidget* dialog) {
    return OperatorScript::find<QLabel>(dialog, QStringLiteral("lblNumber"))->text();
}

// Presses the buttons in order, checks the display, then closes the keypad the given way.
void operate(OperatorScript& script, const std::vector<QString>& presses, const QString& shown,
             const QString& close) {
    // Each button in presses is clicked in order. The display is then compared with shown before
    // the keypad is closed.
    auto& dialog = script.expect(QStringLiteral("FormKeypad"));
    for (const QString& button : presses) dialog.click(button);
    dialog.run([shown](QWidget* d) { EXPECT_EQ(display(d), shown); });
    // "Escape" and "CloseBox" are special close modes; any other string is clicked as a button
    // name.
    if (close == QStringLiteral("Escape"))
        dialog.pressKey(Qt::Key_Escape);
    else if (close == QStringLiteral("CloseBox"))
        dialog.closeBox();
    else
        dialog.click(close);
}

class FormKeypadTest : public test::TouchTest {};

// shown is the display just before closing, and expected is the number the request must return.
struct KeypadCase {
    const char* name;
    Variant defaultValue;
    std::vector<QString> presses;
    QString shown;
    QString close;
    double expected;
};

TEST_F(FormKeypadTest, shouldBuildTheNumberFromTheButtonsAndReturnItOrTheDefault) {
    // Examples: a lone zero shows nothing, but after One it makes 10. Sign toggles, so it turns a
    // -3 default into 3. Del takes the last character off the text 123. Incomplete entries such as
    // -, . and -. return 0, as does a text default like abc. Escape and the close box return the
    // default 7 even though 71 is shown. Twelve digits come back exactly as a double.
    const std::vector<KeypadCase> cases = {
        {"default, Cancel", Variant(12.5), {}, "12.5", "cmdCancel", 12.5},
        {"default, Enter", Variant(12.5), {}, "12.5", "cmdEnter", 12.5},
        {"no default, Cancel", Variant::missing(), {"cmdFive"}, "5", "cmdCancel", 0},
        {"Clear, Enter", Variant(12.5), {"cmdClear"}, "", "cmdEnter", 0},
        {"lone zero", Variant::missing(), {"cmdZero"}, "", "cmdEnter", 0},
        {"zero after one", Variant::missing(), {"cmdOne", "cmdZero"}, "10", "cmdEnter", 10},
        {"sign once", Variant::missing(), {"cmdFive", "cmdSign"}, "-5", "cmdEnter", -5},
        {"sign twice", Variant::missing(), {"cmdFive", "cmdSign", "cmdSign"}, "5", "cmdEnter", 5},
        {"sign on negative default", Variant(-3), {"cmdSign"}, "3", "cmdEnter", 3},
        {"Del", Variant("123"), {"cmdDel"}, "12", "cmdEnter", 12},
        {"Del on empty", Variant::missing(), {"cmdDel"}, "", "cmdEnter", 0},
        {"typed decimal",
         Variant::missing(),
         {"cmdOne", "cmdPeriod", "cmdTwo", "cmdFive"},
         "1.25",
         "cmdEnter",
         1.25},
        {"leading separator", Variant::missing(), {"cmdPeriod", "cmdFive"}, ".5", "cmdEnter", 0.5},
        {"sign alone", Variant::missing(), {"cmdSign"}, "-", "cmdEnter", 0},
        {"separator alone", Variant::missing(), {"cmdPeriod"}, ".", "cmdEnter", 0},
        {"sign and separator", Variant::missing(), {"cmdSign", "cmdPeriod"}, "-.", "cmdEnter", 0},
        {"minus zero", Variant::missing(), {"cmdSign", "cmdZero"}, "-0", "cmdEnter", 0},
        {"text default", Variant("abc"), {}, "abc", "cmdEnter", 0},
        {"text default, Cancel", Variant("abc"), {}, "abc", "cmdCancel", 0},
        {"Escape", Variant(7), {"cmdOne"}, "71", "Escape", 7},
        {"close box", Variant(7), {"cmdOne"}, "71", "CloseBox", 7},
        {"long number",
         Variant::missing(),
         {"cmdNine", "cmdEight", "cmdSeven", "cmdSix", "cmdFive", "cmdFour", "cmdThree", "cmdTwo",
          "cmdOne", "cmdZero", "cmdNine", "cmdEight"},
         "987654321098",
         "cmdEnter",
         987654321098.0},
    };
    for (const KeypadCase& c : cases) {
        SCOPED_TRACE(c.name);
        OperatorScript script;
        operate(script, c.presses, c.shown, c.close);
        auto keypad = MakeForm<FormKeypad>();
        const double result = keypad->GetDouble("Value", c.defaultValue);
        script.finish();
        EXPECT_EQ(result, c.expected);
        // -0.0 == 0 compares equal, so signbit is needed to see that minus zero came back as plain
        // 0.
        if (c.expected == 0) {
            EXPECT_FALSE(std::signbit(result)) << "no negative zero";
        }
        // The keypad must be hidden once the request has returned.
        EXPECT_FALSE(keypad->isVisible());
    }
}

TEST_F(FormKeypadTest, shouldOnlyBeepOnASecondSeparator) {
    OperatorScript script;
    // The beep counter is compared against its value before the script, so beeps from earlier
    // tests do not count.
    const int beepsBefore = BeepCount();
    // The second period is ignored apart from one beep, so the display stays 1. and the following
    // Five makes 1.5.
    script.expect(QStringLiteral("FormKeypad"))
        .click("cmdOne")
        .click("cmdPeriod")
        .click("cmdPeriod")
        .run([beepsBefore](QWidget* d) {
            EXPECT_EQ(display(d), "1.");
            EXPECT_EQ(BeepCount(), beepsBefore + 1);
        })
        .click("cmdFive")
        .click("cmdEnter");
    auto keypad = MakeForm<FormKeypad>();
    EXPECT_EQ(keypad->GetDouble("Value"), 1.5);
}

TEST_F(FormKeypadTest, shouldTypeAndReadTheDecimalCommaInAGermanLocale) {
    // The locale is set through the fixture, so it is in force when the keypad builds its captions
    // and reads its defaults.
    useLocale("de_DE");
    OperatorScript script;
    script.expect(QStringLiteral("FormKeypad"))
        .run([](QWidget* d) {
            EXPECT_EQ(OperatorScript::find<QPushButton>(d, "cmdPeriod")->text(), ",");
            EXPECT_EQ(display(d), "12,5");
        })
        .click("cmdClear")
        .click("cmdOne")
        .click("cmdPeriod")
        .click("cmdFive")
        .run([](QWidget* d) { EXPECT_EQ(display(d), "1,5"); })
        .click("cmdEnter");
    // The three dialogs answer the three GetDouble calls below in order: the typed 1,5, then
    // Cancel on 12.5, then Enter on the text default 0,25.
    script.expect(QStringLiteral("FormKeypad")).click("cmdCancel");
    script.expect(QStringLiteral("FormKeypad")).click("cmdEnter");

    auto keypad = MakeForm<FormKeypad>();
    EXPECT_EQ(keypad->GetDouble("Value", Variant(12.5)), 1.5);
    // The number default comes back through the locale's text, Cancel and Enter alike.
    EXPECT_EQ(MakeForm<FormKeypad>()->GetDouble("Value", Variant(12.5)), 12.5);
    // A box's text in the locale's format.
    EXPECT_EQ(MakeForm<FormKeypad>()->GetDouble("Value", Variant("0,25")), 0.25);
}

// Locales whose minus sign carries a direction mark and whose separator or digits are not
// Latin: the separator key types the locale's separator, never a digit of -1.5 as written.
TEST_F(FormKeypadTest, shouldTypeAndReadTheLocalesOwnSeparator) {
    struct Case {
        const char* locale;
        const char16_t* separator;
    };
    // Each case pairs a locale with the separator its keypad key must show.
    for (const Case& c : {Case{"he_IL", u"."}, Case{"ar_EG", u"\u066B"}, Case{"fa_IR", u"\u066B"},
                          Case{"de_DE", u","}}) {
        SCOPED_TRACE(c.locale);
        // The locale object lives only for this iteration of the loop, so each locale is set
        // afresh for its case.
        test::ProcessLocale locale(c.locale);
        const QString sep = QString::fromUtf16(c.separator);
        OperatorScript script;
        script.expect(QStringLiteral("FormKeypad"))
            .run([sep](QWidget* d) {
                EXPECT_EQ(OperatorScript::find<QPushButton>(d, "cmdPeriod")->text(), sep);
                // The expected text starts with a plain "-12", so the display must carry a plain
                // minus before the digits, with no mark attached.
                EXPECT_EQ(display(d), "-12" + sep + "5");
            })
            .click("cmdEnter");
        // Sign is pressed last, after the separator, and the minus still appears at the front of
        // the display.
        script.expect(QStringLiteral("FormKeypad"))
            .click("cmdOne")
            .click("cmdPeriod")
            .click("cmdFive")
            .click("cmdSign")
            .run([sep](QWidget* d) { EXPECT_EQ(display(d), "-1" + sep + "5"); })
            .click("cmdEnter");
        // The first dialog accepts its -12.5 default; the second returns the typed -1.5.
        EXPECT_EQ(MakeForm<FormKeypad>()->GetDouble("Value", Variant(-12.5)), -12.5);
        EXPECT_EQ(MakeForm<FormKeypad>()->GetDouble("Value"), -1.5);
        script.finish();
    }
}

struct RequestCase {
    const char* name;
    // request calls one of the four Get* variants with the given default; the two flags give the
    // enabled state expected for the separator and sign keys.
    std::function<double(FormKeypad&, const Variant&)> request;
    bool periodEnabled;
    bool signEnabled;
};

TEST_F(FormKeypadTest, shouldOfferSeparatorAndSignOnlyWhereTheRequestAllowsThem) {
    // Only double requests enable the separator, and only signed requests enable the sign.
    // GetUnsignedLong therefore enables neither.
    const std::vector<RequestCase> requests = {
        {"GetDouble", [](FormKeypad& k, const Variant& d) { return k.GetDouble("V", d); }, true,
         true},
        {"GetUnsignedDouble",
         [](FormKeypad& k, const Variant& d) { return k.GetUnsignedDouble("V", d); }, true, false},
        {"GetLong", [](FormKeypad& k, const Variant& d) { return k.GetLong("V", d); }, false, true},
        {"GetUnsignedLong",
         [](FormKeypad& k, const Variant& d) { return k.GetUnsignedLong("V", d); }, false, false},
    };
    for (const RequestCase& r : requests) {
        SCOPED_TRACE(r.name);
        OperatorScript script;
        script.expect(QStringLiteral("FormKeypad"))
            .run([&r](QWidget* d) {
                EXPECT_EQ(OperatorScript::find<QPushButton>(d, "cmdPeriod")->isEnabled(),
                          r.periodEnabled);
                EXPECT_EQ(OperatorScript::find<QPushButton>(d, "cmdSign")->isEnabled(),
                          r.signEnabled);
            })
            .click("cmdEnter");
        auto keypad = MakeForm<FormKeypad>();
        // Enter on the default 4 must return 4 whatever the request type.
        EXPECT_EQ(r.request(*keypad, Variant(4)), 4);
    }
}

TEST_F(FormKeypadTest, shouldRoundIntegerRequestsHalfToEven) {
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2. 2147483647 is the
    // largest int32_t and is kept, while one more than that returns 0.
    const std::vector<std::pair<Variant, int32_t>> cases = {
        {Variant(2.5), 2},          {Variant(3.5), 4},
        {Variant(-2.5), -2},        {Variant("2147483647"), 2147483647},
        {Variant("2147483648"), 0},  // out of range
        {Variant(1.49), 1},
    };
    for (const auto& [defaultValue, expected] : cases) {
        SCOPED_TRACE(defaultValue.toString());
        OperatorScript script;
        script.expect(QStringLiteral("FormKeypad")).click("cmdEnter");
        auto keypad = MakeForm<FormKeypad>();
        EXPECT_EQ(keypad->GetLong("Count", defaultValue), expected);
    }
    OperatorScript script;
    // Rounding also applies to a default returned by Cancel: 6.5 gives 6.
    script.expect(QStringLiteral("FormKeypad")).click("cmdCancel");
    EXPECT_EQ(MakeForm<FormKeypad>()->GetUnsignedLong("Count", Variant(6.5)), 6);
}

TEST_F(FormKeypadTest, shouldShowAsterisksWhenSecure) {
    OperatorScript script;
    // The display shows one asterisk per character: the default 42 shows **, and 123 shows ***.
    script.expect(QStringLiteral("FormKeypad"))
        .run([](QWidget* d) { EXPECT_EQ(display(d), "**"); })
        .click("cmdClear")
        .click("cmdOne")
        .click("cmdTwo")
        .click("cmdThree")
        .run([](QWidget* d) { EXPECT_EQ(display(d), "***"); })
        .click("cmdEnter");
    auto keypad = MakeForm<FormKeypad>();
    // Secure is set before the request, so it is already in force when the dialog shows.
    // Initialize then returns true and clears it again.
    keypad->SetSecure(true);
    EXPECT_TRUE(keypad->Secure());
    EXPECT_EQ(keypad->GetLong("PIN", Variant(42)), 123);
    EXPECT_TRUE(keypad->Initialize());
    EXPECT_FALSE(keypad->Secure());
}

TEST_F(FormKeypadTest, shouldShowThePromptAndCaptionsFromTheStringTables) {
    OperatorScript script;
    script.expect(QStringLiteral("FormKeypad"))
        .run([](QWidget* d) {
            EXPECT_EQ(d->windowTitle(), "Numeric Keypad");
            EXPECT_EQ(OperatorScript::find<QLabel>(d, "lblPrompt")->text(), "Radius");
            // These captions come from the English string tables loaded by the fixture.
            const std::vector<std::pair<const char*, const char*>> captions = {
                {"cmdEnter", "Enter"},   {"cmdClear", "Clear"}, {"cmdDel", "Del"},
                {"cmdCancel", "Cancel"}, {"cmdSign", "+/-"},    {"cmdSeven", "7"},
                {"cmdPeriod", "."}};
            for (const auto& [name, caption] : captions)
                EXPECT_EQ(OperatorScript::find<QPushButton>(d, name)->text(), caption) << name;
        })
        .click("cmdEnter");
    EXPECT_EQ(MakeForm<FormKeypad>()->GetDouble("Radius", Variant(1)), 1);
}

TEST_F(FormKeypadTest, shouldLayOutTheEnlargedButtonsForTheScreen) {
    OperatorScript script;
    script.expect(QStringLiteral("FormKeypad"))
        .run([](QWidget* d) {
            auto* form = static_cast<Form*>(d);
            ScreenRes res;
            res.Initialize(static_cast<int32_t>(ScreenWidthTwips()),
                           static_cast<int16_t>(TwipsPerPixelX()));
            // The expected places are derived from the ScreenRes button width w and height h.
            // Columns start at 120 and step by w + 120; rows start at 1380 and step by h + 120.
            const double w = res.CmdButtonWidth();
            const double h = res.CmdButtonHeight();
            auto at = [d](const char* name) {
                return GeometryTwips(OperatorScript::find<QWidget>(d, name));
            };
            struct Place {
                const char* name;
                double left, top, width, height;
            };
            const std::vector<Place> places = {
                {"cmdSeven", 120, 1380, w, h},
                {"cmdNine", 2 * w + 360, 1380, w, h},
                {"cmdClear", 3 * w + 480, 1380, w, h},
                {"cmdDel", 3 * w + 480, h + 1500, w, h},
                {"cmdOne", 120, 2 * h + 1620, w, h},
                {"cmdEnter", 3 * w + 480, 2 * h + 1620, w, 2 * h + 135},
                {"cmdZero", 120, 3 * h + 1740, w, h},
                {"cmdPeriod", w + 240, 3 * h + 1740, w, h},
                {"cmdSign", 2 * w + 360, 3 * h + 1740, w, h},
                {"lblPrompt", 120, 60, 4 * w + 360, at("lblPrompt").height},
                {"picNumber", 120, 660, 4 * w + 360, at("picNumber").height},
            };
            for (const Place& p : places) {
                SCOPED_TRACE(p.name);
                const TwipsRect r = at(p.name);
                ExpectTwips(r.left, p.left, "left");
                ExpectTwips(r.top, p.top, "top");
                ExpectTwips(r.width, p.width, "width");
                ExpectTwips(r.height, p.height, "height");
            }
            const double m = 4 * w + 360;
            // With w = 1000, m is 4360 and the inner width is 4600, so the 3000-wide Cancel button
            // is centred with its left edge at 800.
            ExpectTwips(form->ScaleWidthTwips(), m + 240, "inner width");
            ExpectTwips(form->ScaleHeightTwips(), 5 * h + 1980 + 120, "inner height");
            const TwipsRect cancel = at("cmdCancel");
            ExpectTwips(cancel.width, 3 * w, "Cancel width");
            ExpectTwips(cancel.top, 4 * h + 1980, "Cancel top");
            ExpectTwips(cancel.left, (m + 240 - 3 * w) / 2, "Cancel centred");
            // The Enter button's font size must equal the size ScreenRes gives for command
            // buttons.
            EXPECT_EQ(OperatorScript::find<QWidget>(d, "cmdEnter")->font().pointSize(),
                      res.CmdButtonFontSize());
            // Centred on the screen.
            const QRect screen = d->screen()->geometry();
            EXPECT_LE(std::abs(d->x() + d->width() / 2 - screen.center().x()), 4);
        })
        .click("cmdEnter");
    MakeForm<FormKeypad>()->GetDouble("Value");
}

TEST_F(FormKeypadTest, shouldShrinkOnlyTheCaptionsThatWouldBeCut) {
    int32_t german = 1031;
    // The German captions are used because they are longer than the English ones and may not fit
    // the buttons.
    SelectStringLanguage(german);
    OperatorScript script;
    script.expect(QStringLiteral("FormKeypad"))
        .run([](QWidget* d) {
            ScreenRes res;
            res.Initialize(static_cast<int32_t>(ScreenWidthTwips()),
                           static_cast<int16_t>(TwipsPerPixelX()));
            for (QPushButton* button : d->findChildren<QPushButton*>()) {
                SCOPED_TRACE(button->objectName().toStdString());
                const int textWidth = button->fontMetrics().horizontalAdvance(button->text());
                // Every caption must fit within its button with 8 pixels to spare.
                EXPECT_LE(textWidth + 8, button->width()) << button->text().toStdString();
                // Single-character captions must keep the full ScreenRes font size, so only
                // captions that would be cut are shrunk.
                if (button->text().size() == 1) {
                    EXPECT_EQ(button->font().pointSizeF(), res.CmdButtonFontSize());
                }
            }
        })
        .click("cmdEnter");
    MakeForm<FormKeypad>()->GetDouble("Wert");
}

TEST_F(FormKeypadTest, shouldServeASecondRequestAndEndOnTerminate) {
    auto keypad = MakeForm<FormKeypad>();
    OperatorScript script;
    script.expect(QStringLiteral("FormKeypad")).click("cmdThree").click("cmdEnter");
    // Terminate is called from inside the second dialog while it is open. That request still
    // returns the shown 8 with the 4 appended, which is 84, and the form ends up hidden and
    // unloaded.
    script.expect(QStringLiteral("FormKeypad"))
        .run([](QWidget* d) { EXPECT_EQ(display(d), "8"); })
        .click("cmdFour")
        .run([&keypad](QWidget*) { keypad->Terminate(); });
    EXPECT_EQ(keypad->GetDouble("First"), 3);
    EXPECT_EQ(keypad->GetDouble("Second", Variant(8)), 84);
    script.finish();
    EXPECT_FALSE(keypad->isVisible());
    EXPECT_FALSE(keypad->IsLoaded());
}

}  // namespace
}  // namespace quorbel
