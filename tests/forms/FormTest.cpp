/*
 * Tests the Form dialog base through RecordingForm, which counts its Load, Activate, QueryUnload
 * and Unload calls and its OK and Cancel clicks. The tests cover loading on the first Show and
 * again after an Unload, and the close box asking before it unloads. They check that ShowModal
 * serves events until the dialog unloads or hides, and that Escape and Enter go to the cancel and
 * default buttons. They also cover finding controls by name and array index, placing them in
 * twips, and key filters added with OnKeyPress and OnKeyDown. Modal tests queue the operator's
 * actions in an OperatorScript before calling ShowModal.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "OperatorScript.h"
#include "forms/Beep.h"
#include "forms/Form.h"
#include "forms/FormUtilities.h"

namespace quorbel {
namespace {

// A dialog that records its life and has an OK, a Cancel and a hidden button.
class RecordingForm : public Form {
  public:
    // Controls are placed in twips. OK and Cancel each count their click and then unload the form,
    // which is what ends a modal show.
    RecordingForm() {
        setObjectName(QStringLiteral("RecordingForm"));
        SetFormSizeTwips(4000, 2000);
        cmdOK = AddControl<QPushButton>(QStringLiteral("cmdOK"));
        cmdCancel = AddControl<QPushButton>(QStringLiteral("cmdCancel"));
        txtName = AddControl<QLineEdit>(QStringLiteral("txtName"));
        SetGeometryTwips(cmdOK, 1200, 1000, 1200, 360);
        SetGeometryTwips(cmdCancel, 2520, 1000, 1200, 360);
        SetGeometryTwips(txtName, 120, 120, 2000, 300);
        connect(cmdOK, &QPushButton::clicked, this, [this] {
            ++okClicks;
            Unload();
        });
        connect(cmdCancel, &QPushButton::clicked, this, [this] {
            ++cancelClicks;
            Unload();
        });
    }

    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QLineEdit* txtName;
    // Counters the tests compare against expected lifecycle and click counts.
    int loads = 0, activations = 0, unloads = 0, okClicks = 0, cancelClicks = 0;
    // One entry per QueryUnload call, in order, so a test can see which kind of unload asked.
    std::vector<UnloadMode> queryModes;
    bool refuseCloseBox = false;

  protected:
    // The default and cancel buttons are set only when the form loads, not in the constructor.
    void Form_Load() override {
        ++loads;
        SetDefaultButton(cmdOK);
        SetCancelButton(cmdCancel);
    }
    void Form_Activate() override { ++activations; }
    void Form_QueryUnload(bool& cancel, UnloadMode mode) override {
        queryModes.push_back(mode);
        // Only the close box and other non-code unloads are refused, so Unload() from code still
        // goes through while refuseCloseBox is set.
        cancel = refuseCloseBox && mode != UnloadMode::Code;
    }
    void Form_Unload() override { ++unloads; }
};

TEST(Form, shouldLoadOnFirstShowOnlyAndAgainAfterAnUnload) {
    RecordingForm form;
    EXPECT_FALSE(form.IsLoaded());
    // The second Show on an already loaded form must not run Form_Load again.
    form.Show();
    form.Show();
    EXPECT_EQ(form.loads, 1);
    EXPECT_TRUE(form.IsLoaded());

    EXPECT_TRUE(form.Unload());
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.IsLoaded());
    EXPECT_EQ(form.unloads, 1);
    // An unload from code still asks QueryUnload, and passes UnloadMode::Code.
    EXPECT_EQ(form.queryModes, std::vector{Form::UnloadMode::Code});

    form.Show();
    EXPECT_EQ(form.loads, 2);
    form.Unload();
}

TEST(Form, shouldActivateEachTimeTheWindowBecomesActive) {
    RecordingForm form;
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // The count after the first show is taken as the base, so only one return from the other
    // window should add to it.
    const int first = form.activations;
    EXPECT_GE(first, 1);

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(form.activations, first + 1);
    form.Unload();
}

// close() goes through QueryUnload with ControlMenu. A refusal leaves the form visible, loaded and
// without a Form_Unload call.
TEST(Form, shouldAskBeforeTheCloseBoxUnloadsAndKeepTheDialogWhenRefused) {
    RecordingForm form;
    form.refuseCloseBox = true;
    form.Show();
    form.close();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.IsLoaded());
    EXPECT_EQ(form.unloads, 0);

    form.refuseCloseBox = false;
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.unloads, 1);
    // One ControlMenu entry for each of the two close() calls.
    EXPECT_EQ(form.queryModes,
              (std::vector{Form::UnloadMode::ControlMenu, Form::UnloadMode::ControlMenu}));
}

TEST(Form, shouldReturnFromTheModalShowWhenTheOperatorUnloadsItAndServeEventsMeanwhile) {
    RecordingForm form;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // The 5 ms timer shows whether events are served while the modal show runs.
    timer.start(5);

    OperatorScript script;
    // The script waits up to 2000 ms for three ticks before it clicks OK, so ShowModal must keep
    // the event loop turning.
    script.expect("RecordingForm")
        .run([&](QWidget*) { EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 2000)); })
        .click("cmdOK");
    form.ShowModal();

    EXPECT_EQ(form.okClicks, 1);
    EXPECT_FALSE(form.isVisible());
    // Zero remaining means every queued step ran before ShowModal returned.
    EXPECT_EQ(script.remaining(), 0);
}

TEST(Form, shouldPressTheCancelButtonOnEscapeAndTheDefaultButtonOnEnter) {
    struct Case {
        Qt::Key key;
        int ok, cancel;
    };
    // Escape must click only Cancel and Return only OK, each once, in a fresh form.
    for (const Case c : {Case{Qt::Key_Escape, 0, 1}, Case{Qt::Key_Return, 1, 0}}) {
        RecordingForm form;
        OperatorScript script;
        script.expect("RecordingForm").pressKey(c.key);
        form.ShowModal();
        EXPECT_EQ(form.okClicks, c.ok) << c.key;
        EXPECT_EQ(form.cancelClicks, c.cancel) << c.key;
    }
}

TEST(Form, shouldIgnoreEscapeWithoutACancelButton) {
    RecordingForm form;
    form.Show();
    // Clearing the cancel button after load leaves Escape with nothing to press.
    form.SetCancelButton(nullptr);
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.unloads, 0);
    form.Unload();
}

TEST(Form, shouldEndTheModalShowWhenHidden) {
    RecordingForm form;
    OperatorScript script;
    // Hiding the dialog ends ShowModal without unloading it, so the test unloads it itself.
    script.expect("RecordingForm").run([](QWidget* dialog) { dialog->hide(); });
    form.ShowModal();
    EXPECT_TRUE(form.IsLoaded());
    form.Unload();
}

TEST(Form, shouldSurviveBeingReleasedByItsOwnerInsideItsOwnClickHandler) {
    FormPtr<RecordingForm> owner = MakeForm<RecordingForm>();
    QPointer<RecordingForm> watch(owner.get());
    // The owner releases the form from inside the form's own click handler.
    QObject::connect(owner->cmdCancel, &QPushButton::clicked, [&] { owner.reset(); });

    OperatorScript script;
    script.expect("RecordingForm").click("cmdCancel");
    watch->ShowModal();

    // The handler ran and released the owner.
    EXPECT_FALSE(owner);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The form is not destroyed during its handler. It goes only once the deferred-delete events
    // are delivered.
    EXPECT_TRUE(watch.isNull());
}

TEST(Form, shouldFindControlsAndControlArrayElementsByName) {
    Form form;
    // Elements are added out of index order (2, 10, 0) to show that ControlArray sorts them by
    // index.
    auto* second = form.AddControl<QPushButton>(QStringLiteral("cmdFeature"), 2);
    auto* tenth = form.AddControl<QPushButton>(QStringLiteral("cmdFeature"), 10);
    auto* first = form.AddControl<QPushButton>(QStringLiteral("cmdFeature"), 0);
    auto* frame = form.AddControl<QWidget>(QStringLiteral("fraData"));
    // An element placed inside a frame is still found through the form.
    auto* inFrame = form.AddControl<QLineEdit>(QStringLiteral("txtData"), 5, frame);

    EXPECT_EQ(form.Control<QPushButton>(QStringLiteral("cmdFeature"), 2), second);
    EXPECT_EQ(form.Control(QStringLiteral("cmdFeature(10)")), tenth);
    EXPECT_EQ(form.Control<QLineEdit>(QStringLiteral("txtData"), 5), inFrame);
    // Asking for the wrong widget type gives null, not a cast of the button.
    EXPECT_EQ(form.Control<QLineEdit>(QStringLiteral("cmdFeature"), 2), nullptr);
    EXPECT_EQ(form.ControlArray<QPushButton>(QStringLiteral("cmdFeature")),
              (QList<QPushButton*>{first, second, tenth}));
    EXPECT_EQ(ControlIndex(tenth), 10);
    // A control added without an index returns -1.
    EXPECT_EQ(ControlIndex(frame), -1);
    EXPECT_EQ(ControlBaseName(tenth), QStringLiteral("cmdFeature"));
}

TEST(Form, shouldPlaceControlsInTwipsAndCountTheFrameInTheOuterSize) {
    // 1440 twips per inch divided by 96 dots per inch gives 15 twips per pixel.
    ASSERT_DOUBLE_EQ(TwipsPerPixelX(), 15.0) << "the offscreen screen has 96 dots per inch";
    Form form;
    auto* button = form.AddControl<QPushButton>(QStringLiteral("cmdOK"));
    SetGeometryTwips(button, 4050, 1425, 1275, 345);
    // 4050 / 15 = 270, 1425 / 15 = 95, 1275 / 15 = 85 and 345 / 15 = 23.
    EXPECT_EQ(button->geometry(), QRect(270, 95, 85, 23));
    const TwipsRect back = GeometryTwips(button);
    EXPECT_DOUBLE_EQ(back.left, 4050);
    EXPECT_DOUBLE_EQ(back.height, 345);

    form.SetFormSizeTwips(5430, 1830);
    EXPECT_DOUBLE_EQ(form.FormWidthTwips(), 5430);
    EXPECT_DOUBLE_EQ(form.FormHeightTwips(), 1830);
    // The form's size counts its frame, so outer height minus inner height is the non-client
    // height.
    EXPECT_DOUBLE_EQ(form.FormHeightTwips() - form.ScaleHeightTwips(),
                     Form::NonClientHeightTwips());
    EXPECT_GT(Form::NonClientHeightTwips(), Form::NonClientWidthTwips());
}

TEST(Form, shouldLetKeyFiltersSwallowOrReplaceKeys) {
    Form form;
    auto* box = form.AddControl<QLineEdit>(QStringLiteral("txtName"));
    OnKeyPress(box, [](int16_t& key) {
        // Setting the key to 0 swallows it. Lowercase letters are replaced by their uppercase
        // form.
        if (key == '#')
            key = 0;
        else if (key >= 'a' && key <= 'z')
            key = static_cast<int16_t>(key - 'a' + 'A');
    });
    std::vector<int> keysDown;
    OnKeyDown(box, [&](int& code, Qt::KeyboardModifiers) {
        keysDown.push_back(code);
        // A key-down code of 0 stops the Delete from reaching the box.
        if (code == Qt::Key_Delete)
            code = 0;
    });
    form.Show();
    box->setFocus();

    QTest::keyClicks(box, QStringLiteral("ab#1"));
    EXPECT_EQ(box->text(), QStringLiteral("AB1"));
    box->setCursorPosition(0);
    QTest::keyClick(box, Qt::Key_Delete);
    // Delete at the start is swallowed, so "AB1" is unchanged.
    EXPECT_EQ(box->text(), QStringLiteral("AB1"));
    // Backspace with the caret at 0 removes nothing; the one at position 3 then removes the "1".
    QTest::keyClick(box, Qt::Key_Backspace);
    box->setCursorPosition(3);
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), QStringLiteral("AB"));
    // Seven key-downs: a, b, #, 1, Delete and two Backspaces. Swallowed keys are counted too.
    EXPECT_EQ(keysDown.size(), 7u);
    form.Unload();
}

// A number box of a dialog with OK (default) and Cancel: Enter and Escape press the buttons and
// never reach the box's filters, which would refuse them with a beep.
TEST(Form, shouldSendEnterAndEscapeFromAFilteredBoxToTheDefaultAndCancelButtons) {
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int okClicks, cancelClicks;
    };
    for (const Case& c : {Case{"Return", Qt::Key_Return, Qt::NoModifier, 1, 0},
                          Case{"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, 1, 0},
                          Case{"Escape", Qt::Key_Escape, Qt::NoModifier, 0, 1}}) {
        SCOPED_TRACE(c.name);
        RecordingForm form;
        std::vector<int> pressed, down;
        OnKeyPress(form.txtName, [&](int16_t& key) {
            pressed.push_back(key);
            // The filter allows a minus sign and a decimal separator.
            FilterNumericKey(key, form.txtName, true, true);
        });
        OnKeyDown(form.txtName, [&](int& code, Qt::KeyboardModifiers) { down.push_back(code); });
        form.Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        form.txtName->setFocus();
        QTest::keyClicks(form.txtName, QStringLiteral("12"));
        // BeepCount is cumulative, so the test compares against the count taken here.
        const int beeps = BeepCount();

        QTest::keyClick(form.txtName, c.key, c.modifiers);

        EXPECT_EQ(form.okClicks, c.okClicks);
        EXPECT_EQ(form.cancelClicks, c.cancelClicks);
        EXPECT_EQ(BeepCount(), beeps);
        EXPECT_FALSE(form.isVisible());
        // Only the two digits reached either filter. Enter and Escape went straight to the
        // buttons.
        EXPECT_EQ(pressed, (std::vector<int>{'1', '2'}));
        EXPECT_EQ(down, (std::vector<int>{Qt::Key_1, Qt::Key_2}));
    }
}

// Without a default or cancel button the box's filter sees Enter and Escape as typed keys.
TEST(Form, shouldGiveEnterAndEscapeToTheFilterWhenTheDialogHasNoButtonForThem) {
    // A bare Form has neither a default nor a cancel button.
    Form form;
    auto* box = form.AddControl<QLineEdit>(QStringLiteral("txtValue"));
    std::vector<int> pressed;
    OnKeyPress(box, [&](int16_t& key) { pressed.push_back(key); });
    form.Show();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClick(box, Qt::Key_Escape);
    // 13 and 27 are the character codes the filter gets for Return and Escape.
    EXPECT_EQ(pressed, (std::vector<int>{13, 27}));
    EXPECT_TRUE(form.isVisible());
    form.Unload();
}

}  // namespace
}  // namespace quorbel
