/*
 * Tests for the message box, driven through OperatorScript. Each test queues the dialog it
 * expects, with steps such as a callback, a key press, a click or a close request. It then calls
 * ShowMessage, which blocks while the script works on the open box and returns the answer once a
 * step closes it. The helpers read the shown buttons by their indexed control names. The fixture
 * gives each test English strings and turns touch mode off again afterwards.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "OperatorScript.h"
#include "TestGuards.h"
#include "forms/MessageIcons.h"
#include "forms/ScreenRes.h"
#include "forms/frmMessageBox.h"
#include "forms/modMessageBox.h"

namespace quorbel {
namespace {

// Asks for index 1, 2, 3 and so on, and stops at the first index that has no button, so the list
// stays in index order and a gap would end it early.
QList<QPushButton*> shownButtons(QWidget* box) {
    QList<QPushButton*> buttons;
    for (int i = 1;; ++i) {
        auto* button = OperatorScript::find<QPushButton>(box, ControlName("cmdButton", i));
        if (!button)
            return buttons;
        buttons.append(button);
    }
}

// Captions come back in button index order, so the comparisons below also check the order of the
// buttons.
QStringList captions(QWidget* box) {
    QStringList texts;
    for (QPushButton* button : shownButtons(box)) texts.append(button->text());
    return texts;
}

// qobject_cast gives null for any other widget type, so callers depend on the expected dialog
// really being a frmMessageBox.
frmMessageBox* asBox(QWidget* dialog) {
    return qobject_cast<frmMessageBox*>(dialog);
}

class MessageBox : public ::testing::Test {
  protected:
    // Touch mode is global state that some tests switch on, so it is reset here to keep it from
    // reaching the next test.
    void TearDown() override { SetMessageTouchMode(false); }
    // Constructed before each test and destroyed after it, so every test starts with English
    // captions and the strings are released again at the end.
    StringLanguage english{1033};
};

TEST_F(MessageBox, shouldReturnOkForEnterOrAClickOnTheSingleButtonOfStyleZero) {
    // Both ways of answering are tried. A fresh script is made on each pass because each queued
    // expectation is used up by one dialog.
    for (bool byKey : {true, false}) {
        OperatorScript script;
        // The callback runs while the box is still open, before the key or the click, so the
        // return code is still at its starting value of 0.
        auto& box = script.expect("frmMessageBox").run([](QWidget* dialog) {
            EXPECT_EQ(captions(dialog), QStringList{"OK"});
            EXPECT_EQ(asBox(dialog)->ReturnCode(), 0);
        });
        if (byKey)
            box.pressKey(Qt::Key_Return);
        else
            box.click("cmdButton(1)");
        // The flag is streamed into the message so a failure names the pass that broke.
        EXPECT_EQ(ShowMessage("Saved."), mbResult::OK) << byKey;
    }
}

TEST_F(MessageBox, shouldShowYesNoCancelInOrderRightAlignedAndAnswerEscapeWithCancel) {
    OperatorScript script;
    script.expect("frmMessageBox")
        .run([](QWidget* dialog) {
            auto* box = asBox(dialog);
            EXPECT_EQ(captions(box), (QStringList{"Yes", "No", "Cancel"}));
            const QList<QPushButton*> buttons = shownButtons(box);
            // The tag values the test expects for Yes, No and Cancel, stored as text in each
            // button's Tag property.
            const QList<int> codes{6, 7, 2};
            for (int i = 0; i < buttons.size(); ++i) {
                EXPECT_EQ(buttons[i]->property("Tag").toString().toInt(), codes[i]);
                if (i > 0) {  // equal 150-twip gaps, left to right
                    // QRect::right() is left + width - 1, so the extra 1 is taken off to get the
                    // true empty gap between neighbouring buttons.
                    EXPECT_EQ(buttons[i]->x() - buttons[i - 1]->geometry().right() - 1,
                              ToPixelsX(150));
                }
            }
            // The row ends 150 twips inside the outer right edge.
            EXPECT_NEAR(GeometryTwips(buttons.last()).left + GeometryTwips(buttons.last()).width,
                        box->FormWidthTwips() - 150, TwipsPerPixelX());
        })
        .pressKey(Qt::Key_Escape);
    // Escape is answered as Cancel here because this style shows a Cancel button.
    EXPECT_EQ(ShowMessage("Save the changes?", mb::YesNoCancel), mbResult::Cancel);
}

TEST_F(MessageBox, shouldMakeTheChosenButtonTheDefaultOnlyWhenItExists) {
    struct Case {
        int16_t style;
        int16_t enterGives;
    };
    // A default that points past the shown buttons falls back to the first one. For example,
    // OKCancel with DefaultButton3 has only two buttons, so Enter gives OK. With DefaultButton2
    // and DefaultButton3 both set on RetryCancel, Enter also gives the first button, Retry.
    for (const Case c :
         {Case{mb::YesNo | mb::DefaultButton2, mbResult::No},
          Case{mb::OKOnly | mb::DefaultButton3, mbResult::OK},
          Case{mb::OKCancel | mb::DefaultButton3, mbResult::OK},
          Case{mb::YesNoCancel | mb::DefaultButton3, mbResult::Cancel},
          Case{mb::AbortRetryIgnore | mb::DefaultButton2, mbResult::Retry},
          Case{mb::RetryCancel | mb::DefaultButton2 | mb::DefaultButton3, mbResult::Retry}}) {
        OperatorScript script;
        // Enter presses whichever button the box made the default.
        script.expect("frmMessageBox").pressKey(Qt::Key_Return);
        EXPECT_EQ(ShowMessage("Go on?", c.style), c.enterGives) << c.style;
    }
}

// The script presses Escape and asks the box to close, checks that it is still visible, and only
// then answers with the second button, No.
TEST_F(MessageBox, shouldIgnoreEscapeAndTheCloseRequestWithoutACancelButton) {
    OperatorScript script;
    script.expect("frmMessageBox")
        .pressKey(Qt::Key_Escape)
        .closeBox()
        .run([](QWidget* dialog) { EXPECT_TRUE(dialog->isVisible()); })
        .click("cmdButton(2)");
    EXPECT_EQ(ShowMessage("Delete?", mb::YesNo), mbResult::No);
}

TEST_F(MessageBox, shouldAnswerACloseRequestWithCancelWhereThereIsOne) {
    OperatorScript script;
    script.expect("frmMessageBox").closeBox();
    // With a Cancel button on offer, a close request is answered like Cancel.
    EXPECT_EQ(ShowMessage("Retry?", mb::RetryCancel), mbResult::Cancel);
}

TEST_F(MessageBox, shouldDrawTheIconOfTheStyleOrNone) {
    struct Case {
        int16_t style;
        const char* icon;  // nullptr: no icon
    };
    // Style 0 shows no icon, and so does Information combined with Critical, because the combined
    // bits do not name a single icon.
    for (const Case c : {Case{mb::Critical, "Critical"}, Case{mb::Question, "Question"},
                         Case{mb::Exclamation, "Exclamation"}, Case{mb::Information, "Information"},
                         Case{0, nullptr}, Case{mb::Information | mb::Critical, nullptr}}) {
        OperatorScript script;
        script.expect("frmMessageBox")
            .run([&c](QWidget* dialog) {
                auto* pic = OperatorScript::find<QLabel>(dialog, "picIcon");
                auto* msg = OperatorScript::find<QLabel>(dialog, "lblMsg");
                EXPECT_EQ(pic->isVisible(), c.icon != nullptr) << c.style;
                if (c.icon) {
                    // The two pixmaps are compared as images, pixel for pixel, against what
                    // DrawMessageIcon draws for the same name.
                    EXPECT_EQ(pic->pixmap().toImage(), DrawMessageIcon(c.icon).toImage()) << c.icon;
                    // The text starts 150 twips right of the icon.
                    EXPECT_DOUBLE_EQ(GeometryTwips(msg).left, 180 + 510 + 150);
                } else {
                    // With no icon, the text starts at the 150-twip margin instead of at 180 + 510
                    // + 150 = 840.
                    EXPECT_DOUBLE_EQ(GeometryTwips(msg).left, 150);
                }
            })
            .click("cmdButton(1)");
        ShowMessage("Done.", c.style);
    }
}

TEST_F(MessageBox, shouldBeAtLeastAsWideAsTheButtonRowAndTallEnoughForTextAndButtons) {
    OperatorScript script;
    script.expect("frmMessageBox")
        .run([](QWidget* dialog) {
            auto* box = asBox(dialog);
            auto* msg = OperatorScript::find<QLabel>(box, "lblMsg");
            // The markup stays as typed, because the label uses plain text and does not render
            // HTML.
            EXPECT_EQ(msg->text(), QStringLiteral("<b>Hi</b>"));  // shown as written
            EXPECT_EQ(msg->textFormat(), Qt::PlainText);
            // rowWidth = 3700 twips; the label is rowWidth - 300 wide.
            EXPECT_NEAR(box->FormWidthTwips(), 3700, TwipsPerPixelX());
            EXPECT_NEAR(GeometryTwips(msg).width, 3400, TwipsPerPixelX());
            // Height: the label (text, frame and top) plus the button band of 345 + 300 twips.
            const double labelHeight = GeometryTwips(msg).height;
            // 645 = 345 + 300. The tolerance is two pixels, because the label height and the form
            // height are each rounded to whole pixels.
            EXPECT_NEAR(box->FormHeightTwips(), labelHeight + 645, 2 * TwipsPerPixelY());
            const QPushButton* ok = shownButtons(box).first();
            // The first line of text must end above the button row.
            EXPECT_LT(msg->y() + msg->fontMetrics().height(), ok->y());
            EXPECT_LE(ok->geometry().bottom(), box->height());
            // If the label wraps, it must be tall enough for all of its wrapped lines.
            EXPECT_FALSE(msg->wordWrap() && msg->heightForWidth(msg->width()) > msg->height());
        })
        .click("cmdButton(1)");
    ShowMessage("<b>Hi</b>");
}

TEST_F(MessageBox, shouldWrapAVeryLongTextAtTheScreenWidthLessThreeThousandTwips) {
    // Six copies of a long sentence, far too wide for one line at any screen width.
    const std::string longText =
        QString("The feature could not be constructed from the selected elements. ")
            .repeated(6)
            .toStdString();
    OperatorScript script;
    script.expect("frmMessageBox")
        .run([](QWidget* dialog) {
            auto* box = asBox(dialog);
            auto* msg = OperatorScript::find<QLabel>(box, "lblMsg");
            // The width stops growing at the screen width less 3000 twips.
            EXPECT_NEAR(box->FormWidthTwips(), ScreenWidthTwips() - 3000, TwipsPerPixelX());
            EXPECT_GE(msg->height(), msg->heightForWidth(msg->width()));
            // More than three lines tall, which shows that the text really wrapped.
            EXPECT_GT(msg->heightForWidth(msg->width()), 3 * msg->fontMetrics().height());
            EXPECT_LT(shownButtons(box).first()->geometry().bottom(), box->height());
        })
        .click("cmdButton(1)");
    ShowMessage(longText, mb::Information);
}

TEST_F(MessageBox, shouldUseTheEnlargedSizesInTouchMode) {
    // Touch mode is turned on before the box opens, so the box is built with the enlarged sizes.
    SetMessageTouchMode(true);
    ASSERT_TRUE(MessageTouchMode());
    // Built from the same screen width and twips per pixel as the box uses, so its sizes are the
    // ones the box should show.
    ScreenRes expected;
    expected.Initialize(static_cast<int32_t>(ScreenWidthTwips()),
                        static_cast<int16_t>(TwipsPerPixelX()));
    OperatorScript script;
    script.expect("frmMessageBox")
        .run([&expected](QWidget* dialog) {
            for (QPushButton* button : shownButtons(dialog)) {
                EXPECT_EQ(button->height(), ToPixelsY(expected.CmdButtonHeight()));
                // The check is at least rather than equal, because buttons may grow wider to fit a
                // long caption.
                EXPECT_GE(button->width(), ToPixelsX(expected.CmdButtonWidth()));
                EXPECT_EQ(button->font().pointSize(), expected.CmdButtonFontSize());
            }
            EXPECT_EQ(OperatorScript::find<QLabel>(dialog, "lblMsg")->font().pointSize(),
                      expected.LabelFontSize());
        })
        .click("cmdButton(1)");
    EXPECT_EQ(ShowMessage("Measure the plane.", mb::OKCancel), mbResult::OK);
}

TEST_F(MessageBox, shouldWidenEveryButtonToTheLongestCaption) {
    // German is chosen because its captions are long enough to need wider buttons.
    StringLanguage german(1031);
    SetMessageTouchMode(true);
    OperatorScript script;
    script.expect("frmMessageBox")
        .run([](QWidget* dialog) {
            EXPECT_EQ(captions(dialog), (QStringList{"Abbrechen", "Wiederholen", "Ignorieren"}));
            const QList<QPushButton*> buttons = shownButtons(dialog);
            for (QPushButton* button : buttons) {
                EXPECT_GT(button->width(), button->fontMetrics().horizontalAdvance(button->text()));
                // Every button has the width of the first one, so they all share the widest
                // caption's width.
                EXPECT_EQ(button->width(), buttons.first()->width());
            }
        })
        .click("cmdButton(3)");
    EXPECT_EQ(ShowMessage("Fehler", mb::AbortRetryIgnore), mbResult::Ignore);
}

TEST_F(MessageBox, shouldShowOneOkButtonForUndefinedButtonValues) {
    // These button values name no defined button set, so the box falls back to a single OK button.
    for (int16_t style : {6, 9, 15}) {
        OperatorScript script;
        script.expect("frmMessageBox")
            .run([](QWidget* dialog) { EXPECT_EQ(captions(dialog), QStringList{"OK"}); })
            .pressKey(Qt::Key_Return);
        EXPECT_EQ(ShowMessage("Odd style", style), mbResult::OK) << style;
    }
}

TEST_F(MessageBox, shouldOpenANestedMessageAboveTheFirstAndReturnBothAnswers) {
    int16_t inner = 0;
    OperatorScript script;
    // The outer box's callback opens a second ShowMessage, which blocks inside the callback. The
    // second expectation therefore answers the inner box first. Only then does the outer box's
    // click on cmdButton(2) run, which is Cancel for OKCancel.
    script.expect("frmMessageBox")
        .run([&inner](QWidget*) { inner = ShowMessage("Inner question?", mb::YesNo, "Nested"); })
        .click("cmdButton(2)");
    script.expect("frmMessageBox")
        .run([](QWidget* dialog) {
            // Both boxes are open at this point, and the newer one has the focus.
            EXPECT_EQ(OperatorScript::openDialogs().size(), 2);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Nested"));
            EXPECT_TRUE(dialog->isActiveWindow());
        })
        .click("cmdButton(2)");
    EXPECT_EQ(ShowMessage("Outer?", mb::OKCancel, "Outer"), mbResult::Cancel);
    EXPECT_EQ(inner, mbResult::No);
}

TEST_F(MessageBox, shouldKeepServingTimersAndCallsWhileOpen) {
    int ticks = 0;
    QTimer incoming;
    QObject::connect(&incoming, &QTimer::timeout, [&] { ++ticks; });
    // The timer fires every 20 ms. Five ticks inside the 3000 ms wait show that the box's modal
    // loop keeps handling events.
    incoming.start(20);
    OperatorScript script;
    script.expect("frmMessageBox")
        .run([&ticks](QWidget*) { EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 5; }, 3000)); })
        .click("cmdButton(1)");
    EXPECT_EQ(ShowMessage("Waiting for the host."), mbResult::OK);
    EXPECT_GE(ticks, 5);
}

TEST_F(MessageBox, shouldTitleWithTheProgramNameUnlessGivenAndCaptionButtonsInTheLanguage) {
    StringLanguage german(1031);
    OperatorScript script;
    script.expect("frmMessageBox")
        .run([](QWidget* dialog) {
            // With no title given, the box is titled with the program name, which the test expects
            // to be forms_tests.
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("forms_tests"));
            EXPECT_EQ(captions(dialog), (QStringList{"Ja", "Nein", "Abbrechen"}));
        })
        .click("cmdButton(1)");
    script.expect("frmMessageBox")
        .run([](QWidget* dialog) { EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Quorbel")); })
        .click("cmdButton(1)");
    EXPECT_EQ(ShowMessage("Speichern?", mb::YesNoCancel), mbResult::Yes);
    // A title passed in from the string resources replaces the program name.
    EXPECT_EQ(ShowMessage("Gespeichert.", 0, GetResString(121049)), mbResult::OK);
}

}  // namespace
}  // namespace quorbel
