#include <gtest/gtest.h>

#include <QWidget>
#include <QWindow>

#include "OperatorScript.h"
#include "forms/Form.h"
#include "forms/ModalDialogs.h"
#include "forms/modMessageBox.h"

namespace quorbel {
namespace {

// A window's code opens a message: ending the window's modal dialogs answers it with the button
// that does least, never with one that goes on (Yes, Retry, OK where Cancel is offered).
TEST(ModalDialogs, endingTheWindowsDialogsAnswersEachMessageWithItsLeastButton) {
    const struct {
        int16_t style;
        int16_t answer;
    } cases[] = {
        {mb::OKOnly, mbResult::OK},
        {mb::OKCancel, mbResult::Cancel},
        {mb::AbortRetryIgnore, mbResult::Abort},
        {mb::YesNoCancel, mbResult::Cancel},
        {mb::YesNo, mbResult::No},
        {mb::RetryCancel, mbResult::Cancel},
    };
    QWidget window;
    window.show();
    QWidget other;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        OperatorScript script;
        script.expect("frmMessageBox").run([&](QWidget* box) {
            EXPECT_EQ(box->windowHandle()->transientParent(), window.windowHandle());
            EXPECT_TRUE(OpenModalDialogsOf(&other).isEmpty()) << "another window's dialog";
            CloseModalDialogsOf(&window);
        });
        ModalOwnerScope scope(&window);
        EXPECT_EQ(ShowMessage("Go on?", c.style, "Title"), c.answer);
    }
}

// A dialog opened inside another one belongs to the same window: both are reached, newest
// first, and disabling reaches both.
TEST(ModalDialogs, aDialogOpenedInsideAnotherBelongsToTheSameWindow) {
    QWidget window;
    window.show();
    int16_t inner = 0;
    OperatorScript script;
    script.expect("frmMessageBox").run([&](QWidget*) {
        inner = ShowMessage("Inner", mb::YesNo, "Title");
    });
    script.expect("frmMessageBox").run([&](QWidget* innerBox) {
        const QList<Form*> open = OpenModalDialogsOf(&window);
        ASSERT_EQ(open.size(), 2);
        EXPECT_EQ(open.front(), innerBox);
        EnableModalDialogsOf(&window, false);
        EXPECT_FALSE(open.at(0)->isEnabled());
        EXPECT_FALSE(open.at(1)->isEnabled());
        CloseModalDialogsOf(&window);
    });
    ModalOwnerScope scope(&window);
    EXPECT_EQ(ShowMessage("Outer", mb::OKCancel, "Title"), mbResult::Cancel);
    EXPECT_EQ(inner, mbResult::No);
    EXPECT_TRUE(OpenModalDialogsOf(&window).isEmpty());
}

}  // namespace
}  // namespace quorbel
