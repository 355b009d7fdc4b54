/*
 * Drives the on-screen keyboard dialog through an OperatorScript and checks what it types and
 * returns. Each test first queues the dialogs it expects, with steps to run while each is open,
 * and then calls InputString on a form from MakeForm; the queued steps run during that call, and
 * it returns once a step presses Enter or Cancel. The helpers find key buttons in the cmdKey
 * control array by their Tag property, click them, and read the txtValue box. The cases cover
 * Shift, Enter against Cancel, physical keys, the caret, captions, layout, focus and a reused
 * form.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <vector>

#include "OperatorScript.h"
#include "TouchTestSupport.h"
#include "automation/Variant.h"
#include "forms/Form.h"
#include "forms/ScreenRes.h"
#include "forms/Twips.h"
#include "touch/FormKeyboard.h"

namespace quorbel {
namespace {

using test::ExpectTwips;

// The tests index this list directly (48 is Cancel, 51 is Enter, as the caption test checks), so
// its order must be the keyboard's key order.
QList<QPushButton*> keysOf(QWidget* dialog) {
    return FindControlArray<QPushButton>(dialog, QStringLiteral("cmdKey"));
}

// The key with that tag; "SHIFT" is the left Shift key, "SHIFT2" the right one.
QPushButton* keyWithTag(QWidget* dialog, QString tag) {
    // skip is the number of matching keys to pass over. For "SHIFT2" the tag becomes "SHIFT" and
    // the first match is skipped, so the second Shift in list order is returned.
    int skip = 0;
    if (tag == QStringLiteral("SHIFT2")) {
        tag = QStringLiteral("SHIFT");
        skip = 1;
    }
    for (QPushButton* key : keysOf(dialog)) {
        // Because of &&, skip is only decremented when the tag matches. For "SHIFT2", the first
        // Shift compares 1 == 0 and leaves skip at 0, and the second Shift compares 0 == 0 and is
        // returned.
        if (key->property("Tag").toString() == tag && skip-- == 0)
            return key;
    }
    // When no key carries the tag, pressKeys turns this null into a failed assertion that names
    // the tag.
    return nullptr;
}

// The text box holds the typed characters and is where the dialog's result comes from.
QLineEdit* textBox(QWidget* dialog) {
    return OperatorScript::find<QLineEdit>(dialog, QStringLiteral("txtValue"));
}

// Clicks the keys in order, as the operator's finger would.
OperatorScript::Dialog& pressKeys(OperatorScript::Dialog& dialog, const QStringList& tags) {
    // tags is captured by value because the lambda runs only later, once the dialog is open, after
    // pressKeys has returned.
    return dialog.run([tags](QWidget* d) {
        for (const QString& tag : tags) {
            QPushButton* key = keyWithTag(d, tag);
            // An ASSERT in a lambda only leaves the lambda, so the remaining keys of that call are
            // not pressed.
            ASSERT_NE(key, nullptr) << tag.toStdString();
            ASSERT_TRUE(key->isVisible() && key->isEnabled()) << tag.toStdString();
            // Hidden or disabled keys were rejected above, because a click on them would not act
            // as a finger's would.
            QTest::mouseClick(key, Qt::LeftButton, Qt::NoModifier, key->rect().center());
        }
    });
}

OperatorScript::Dialog& expectText(OperatorScript::Dialog& dialog, const QString& text) {
    return dialog.run([text](QWidget* d) { EXPECT_EQ(textBox(d)->text(), text); });
}

// The TouchTest fixture loads the English captions, so the caption tests can compare literal
// English text.
class FormKeyboardTest : public test::TouchTest {};

struct TypingCase {
    const char* name;
    QStringList keys;
    QString typed;
};

TEST_F(FormKeyboardTest, shouldTypeTheCharacterOfEachKeyWithAndWithoutShift) {
    // Shift stays set until a Shift key is pressed again, so in "shift stays set" the right Shift
    // releases it before C. For punctuation, the first \| is unshifted and gives \, Shift makes
    // the next one give |, Shift is still set for "', which gives ", the second Shift releases it
    // for ', and .> gives a full stop.
    const std::vector<TypingCase> cases = {
        {"digit", {"2@"}, "2"},
        {"shifted digit", {"SHIFT", "2@"}, "@"},
        {"letter", {"Q"}, "q"},
        {"shifted letter", {"SHIFT", "Q"}, "Q"},
        {"shift stays set", {"SHIFT", "A", "B", "SHIFT2", "C"}, "ABc"},
        {"ampersand", {"SHIFT2", "7&"}, "&"},
        {"punctuation", {"\\|", "SHIFT", "\\|", "'\"", "SHIFT", "'\"", ".>"}, "\\|\"'."},
        {"space", {"O", "SPACE", "K"}, "o k"},
        {"delete", {"X", "Y", "DELETE"}, "x"},
    };
    // Each case gets a fresh script and a fresh form, so a Shift left set cannot leak into the
    // next case.
    for (const TypingCase& c : cases) {
        SCOPED_TRACE(c.name);
        OperatorScript script;
        auto& dialog = script.expect(QStringLiteral("FormKeyboard"));
        pressKeys(dialog, c.keys);
        expectText(dialog, c.typed);
        // Enter ends the dialog. With an empty default, InputString then returns exactly what was
        // typed.
        pressKeys(dialog, {"ENTER"});
        auto keyboard = MakeForm<FormKeyboard>();
        EXPECT_EQ(keyboard->InputString("Name", ""), c.typed.toStdString());
    }
}

TEST_F(FormKeyboardTest, shouldShowBothShiftKeysBoldWhileShiftIsSet) {
    // The pair holds whether the left and right Shift keys are bold, in that order.
    auto boldShift = [](QWidget* d) {
        return std::make_pair(keyWithTag(d, "SHIFT")->font().bold(),
                              keyWithTag(d, "SHIFT2")->font().bold());
    };
    OperatorScript script;
    auto& dialog = script.expect(QStringLiteral("FormKeyboard"));
    dialog.run([&](QWidget* d) { EXPECT_EQ(boldShift(d), std::make_pair(false, false)); });
    // Pressing either Shift bolds both keys, and pressing the other one clears both. The A in
    // between is therefore typed in upper case.
    pressKeys(dialog, {"SHIFT2"});
    dialog.run([&](QWidget* d) { EXPECT_EQ(boldShift(d), std::make_pair(true, true)); });
    pressKeys(dialog, {"A", "SHIFT"});
    dialog.run([&](QWidget* d) { EXPECT_EQ(boldShift(d), std::make_pair(false, false)); });
    pressKeys(dialog, {"ENTER"});
    EXPECT_EQ(MakeForm<FormKeyboard>()->InputString("Name", ""), "A");
}

TEST_F(FormKeyboardTest, shouldReturnTheTypedTextOnEnterAndTheDefaultOnCancel) {
    struct Case {
        const char* name;
        QStringList keys;
        std::string expected;
    };
    // The default PLN1 starts in the box. Four Deletes empty its four characters, and Enter then
    // returns the empty text, not the default. Cancel returns the default whatever was typed.
    const std::vector<Case> cases = {
        {"Enter keeps the default", {"ENTER"}, "PLN1"},
        {"Enter after typing", {"X", "ENTER"}, "PLN1x"},
        {"Enter on an emptied text", {"DELETE", "DELETE", "DELETE", "DELETE", "ENTER"}, ""},
        {"Cancel after typing", {"X", "DELETE", "DELETE", "CANCEL"}, "PLN1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OperatorScript script;
        auto& dialog = script.expect(QStringLiteral("FormKeyboard"));
        expectText(dialog, "PLN1");
        pressKeys(dialog, c.keys);
        auto keyboard = MakeForm<FormKeyboard>();
        EXPECT_EQ(keyboard->InputString("Feature name", "PLN1"), c.expected);
        // After finishing the script the keyboard must be hidden, whichever way it was closed.
        script.finish();
        EXPECT_FALSE(keyboard->isVisible());
    }
}

TEST_F(FormKeyboardTest, shouldTakeEnterEscapeAndTheCloseBoxFromThePhysicalKeyboard) {
    OperatorScript script;
    // The three queued dialogs are answered in order by the three InputString calls below. Return
    // keeps the typed -2, while Escape and the close box both discard abc.
    script.expect(QStringLiteral("FormKeyboard"))
        .typeKeys("txtValue", "-2")
        .pressKey("txtValue", Qt::Key_Return);
    script.expect(QStringLiteral("FormKeyboard"))
        .typeKeys("txtValue", "abc")
        .pressKey("txtValue", Qt::Key_Escape);
    script.expect(QStringLiteral("FormKeyboard")).typeKeys("txtValue", "abc").closeBox();

    EXPECT_EQ(MakeForm<FormKeyboard>()->InputString("Name", "CIR"), "CIR-2");
    EXPECT_EQ(MakeForm<FormKeyboard>()->InputString("Name", "CIR"), "CIR");
    EXPECT_EQ(MakeForm<FormKeyboard>()->InputString("Name", "CIR"), "CIR");
}

TEST_F(FormKeyboardTest, shouldAppendAndDeleteAtTheEndWhereverTheCaretIs) {
    OperatorScript script;
    auto& dialog = script.expect(QStringLiteral("FormKeyboard"));
    // Moving the caret to the start does not change where keys act: Z is appended at the end, and
    // the caret and focus end up in the text box.
    dialog.run([](QWidget* d) {
        EXPECT_EQ(textBox(d)->cursorPosition(), 4) << "the caret starts at the end";
        textBox(d)->setCursorPosition(0);
    });
    pressKeys(dialog, {"Z"});
    dialog.run([](QWidget* d) {
        EXPECT_EQ(textBox(d)->text(), "LIN1z");
        EXPECT_EQ(textBox(d)->cursorPosition(), 5);
        EXPECT_EQ(QApplication::focusWidget(), textBox(d));
        // With the caret at 1, Delete still removes the last character, so LIN1z becomes LIN1.
        textBox(d)->setCursorPosition(1);
    });
    pressKeys(dialog, {"DELETE"});
    expectText(dialog, "LIN1");
    pressKeys(dialog, {"ENTER"});
    EXPECT_EQ(MakeForm<FormKeyboard>()->InputString("Name", "LIN1"), "LIN1");
}

TEST_F(FormKeyboardTest, shouldKeepTheFocusInTheTextOnDeleteOfAnEmptyText) {
    OperatorScript script;
    auto& dialog = script.expect(QStringLiteral("FormKeyboard"));
    // Delete on an already empty text must neither fail nor take the focus off the box.
    pressKeys(dialog, {"DELETE"});
    dialog.run([](QWidget* d) {
        EXPECT_EQ(textBox(d)->text(), "");
        EXPECT_EQ(QApplication::focusWidget(), textBox(d));
    });
    pressKeys(dialog, {"ENTER"});
    EXPECT_EQ(MakeForm<FormKeyboard>()->InputString("Name", ""), "");
}

TEST_F(FormKeyboardTest, shouldShowTheCaptionsOfTheKeysAndTheTexts) {
    OperatorScript script;
    script.expect(QStringLiteral("FormKeyboard"))
        .run([](QWidget* d) {
            EXPECT_EQ(d->windowTitle(), "Keyboard");
            EXPECT_EQ(OperatorScript::find<QLabel>(d, "lblPrompt")->text(), "Feature name");
            const QList<QPushButton*> keys = keysOf(d);
            ASSERT_EQ(keys.size(), 52);
            // Two-character keys show the shifted character above the plain one. The doubled &&
            // keeps Qt from reading the & as a mnemonic, so the key displays a single ampersand.
            const std::vector<std::pair<int, const char*>> captions = {
                {0, "!\n1"},    {6, "&&\n7"}, {12, "|\n\\"},  {13, "Q"},
                {35, "\"\n'"},  {45, "?\n/"}, {46, "⇧"},      {47, "⇧"},
                {48, "Cancel"}, {49, " "},    {50, "Delete"}, {51, "Enter"}};
            for (const auto& [index, caption] : captions)
                EXPECT_EQ(keys[index]->text(), caption) << index;
            // Enter is the default button and key 48 is the form's Cancel button, so the click on
            // cmdKey(48) below returns the default x.
            EXPECT_TRUE(keys[51]->isDefault());
            EXPECT_EQ(static_cast<Form*>(d)->CancelButton(), keys[48]);
        })
        .click("cmdKey(48)");
    EXPECT_EQ(MakeForm<FormKeyboard>()->InputString("Feature name", "x"), "x");
}

TEST_F(FormKeyboardTest, shouldLayTheKeysOutFromTheEnlargedButtonSize) {
    OperatorScript script;
    script.expect(QStringLiteral("FormKeyboard"))
        .run([](QWidget* d) {
            ScreenRes res;
            res.Initialize(static_cast<int32_t>(ScreenWidthTwips()),
                           static_cast<int16_t>(TwipsPerPixelX()));
            // tpp is the twips per pixel. Every expected size below is derived from the command
            // button width W and height H that ScreenRes reports for this screen.
            const double tpp = static_cast<int16_t>(TwipsPerPixelX());
            const double W = res.CmdButtonWidth();
            const double H = res.CmdButtonHeight();
            // This converts twips to whole pixels and back. With 15 twips per pixel, 1060 twips is
            // 70.67 pixels, which rounds to 71 and gives 1065 twips.
            auto pixels = [tpp](double twips) { return roundHalfEven(twips / tpp) * tpp; };
            const double kw = pixels(W * 7 / 10);
            const double kh = pixels(H * 9 / 10);
            // The first key row sits below the text box, which is 510 from the top and 360 high,
            // plus a 360 gap.
            const double top = 510 + 360 + 360;
            const double row[6] = {
                0, 180, 180 + W / 4, 180 + W / 4 + W / 8, 180 + W / 2 + W / 8, 180 + W / 2 + W / 8};
            // The right edge lies 13 key widths from the 180 margin. The right Shift and Enter
            // stretch to reach it.
            const double right = 180 + 13 * kw;
            struct Place {
                int index;
                double left, top, width;
            };
            // The left Shift spans from row 1's margin to row 4's margin. The right Shift follows
            // the ten keys of row 4. The bottom row is Cancel (2 keys wide), Space (6) and Delete
            // (2).
            const std::vector<Place> places = {
                {0, row[1], top, kw},                        // 1!
                {12, row[1] + 12 * kw, top, kw},             // \|
                {13, row[2], top + H, kw},                   // Q
                {25, row[3], top + 2 * H, kw},               // A
                {45, row[4] + 9 * kw, top + 3 * H, kw},      // /?
                {46, row[1], top + 3 * H, row[4] - row[1]},  // left Shift
                {47, row[4] + 10 * kw, top + 3 * H, right - row[4] - 10 * kw},
                {48, row[5], top + 4 * H, 2 * kw},                              // Cancel
                {49, row[5] + 2 * kw, top + 4 * H, 6 * kw},                     // Space
                {50, row[5] + 8 * kw, top + 4 * H, 2 * kw},                     // Delete
                {51, row[3] + 11 * kw, top + 2 * H, right - row[3] - 11 * kw},  // Enter
            };
            const QList<QPushButton*> keys = keysOf(d);
            for (const Place& p : places) {
                SCOPED_TRACE(p.index);
                // Each check allows one pixel of difference, because geometry in twips is kept to
                // whole pixels.
                const TwipsRect r = GeometryTwips(keys[p.index]);
                ExpectTwips(r.left, p.left, "left");
                ExpectTwips(r.top, p.top, "top");
                ExpectTwips(r.width, p.width, "width");
                ExpectTwips(r.height, kh, "height");
            }
            // Keys of a row touch each other.
            EXPECT_EQ(keys[0]->geometry().right() + 1, keys[1]->geometry().left());
            const TwipsRect text = GeometryTwips(textBox(d));
            ExpectTwips(text.left, 180, "text left");
            ExpectTwips(text.top, 510, "text top");
            ExpectTwips(text.width, 13 * kw, "text width");
            ExpectTwips(text.height, 360, "text height");
            auto* form = static_cast<Form*>(d);
            // The inner width is a 180 margin on each side plus the 13 key widths.
            ExpectTwips(form->ScaleWidthTwips(), 360 + 13 * kw, "inner width");
            // The inner height is the key top plus five rows of H, with each row's H rounded to
            // pixels.
            ExpectTwips(form->ScaleHeightTwips(), top + 5 * pixels(H), "inner height");
            const QRect screen = d->screen()->geometry();
            // The dialog is centred horizontally on its screen to within 4 pixels.
            EXPECT_LE(std::abs(d->x() + d->width() / 2 - screen.center().x()), 4);
        })
        .click("cmdKey(51)");
    // The result is not checked; the test only measures the layout while the dialog is open.
    MakeForm<FormKeyboard>()->InputString("Name", "");
}

TEST_F(FormKeyboardTest, shouldPutTheFocusIntoTheTextWhenTheKeyboardIsFocused) {
    QWidget other;
    other.setObjectName(QStringLiteral("other"));
    OperatorScript script;
    auto& dialog = script.expect(QStringLiteral("FormKeyboard"));
    // Another window is made active first, so the test shows that activating the keyboard, rather
    // than a fresh start, is what puts the focus into its text box.
    dialog.run([&other](QWidget* d) {
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        // What the agent does when the host asks it to show itself.
        d->activateWindow();
        d->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        EXPECT_EQ(QApplication::focusWidget(), textBox(d));
        other.hide();
    });
    // Physical keys reach the text box because it holds the focus: A types a lowercase a and
    // Return accepts it.
    dialog.pressKey(Qt::Key_A).pressKey(Qt::Key_Return);
    EXPECT_EQ(MakeForm<FormKeyboard>()->InputString("Name", ""), "a");
}

TEST_F(FormKeyboardTest, shouldServeASecondRequestWithTheSameKeys) {
    auto keyboard = MakeForm<FormKeyboard>();
    // The language set before the first request must still be the form's language after both
    // requests.
    keyboard->SetLanguage(1031);
    OperatorScript script;
    auto& first = script.expect(QStringLiteral("FormKeyboard"));
    // The first request ends with Shift set after B. The second must still start with Shift
    // released, with 52 keys rather than a duplicated set, and with the new prompt.
    pressKeys(first, {"SHIFT", "B", "ENTER"});
    auto& second = script.expect(QStringLiteral("FormKeyboard"));
    second.run([](QWidget* d) {
        EXPECT_EQ(keysOf(d).size(), 52);
        EXPECT_FALSE(keyWithTag(d, "SHIFT")->font().bold()) << "Shift starts released";
        EXPECT_EQ(OperatorScript::find<QLabel>(d, "lblPrompt")->text(), "Second");
    });
    pressKeys(second, {"B", "ENTER"});
    EXPECT_EQ(keyboard->InputString("First", "a"), "aB");
    EXPECT_EQ(keyboard->InputString("Second", "c"), "cb");
    EXPECT_EQ(keyboard->Language(), 1031);
}

}  // namespace
}  // namespace quorbel
