#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace quorbel {

// Where a test queued a dialog, for failure messages. CallSite needs a compiler
// builtin that Debian 12's clang 14 lacks; __builtin_FILE and __builtin_LINE as default
// arguments are taken at the caller in both g++ and clang.
struct CallSite {
    static CallSite current(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
        return {file, line};
    }
    const char* file_name() const { return file; }
    int line() const { return lineNumber; }

    const char* file;
    int lineNumber;
};

// Plays the operator in GUI tests: the test queues the modal dialogs it expects, in order, and
// what to do in each; the script acts when each dialog appears (also dialogs opened from
// inside another one), with real mouse clicks and key presses.
//
//     OperatorScript script;
//     script.expect("frmMessageBox").click("cmdButton(2)");           // press the 2nd button
//     script.expect("FormSelectFeature")
//         .choose("lvFeatures", "CIR1")
//         .typeKeys("txtValue", "12.5")
//         .run([](QWidget* dialog) { EXPECT_EQ(dialog->windowTitle(), "Select"); })
//         .click("cmdOK");
//     int16_t answer = ShowMessage("Go on?", 4);                       // blocks until answered
//     EXPECT_EQ(answer, 7);
//     script.finish();                                                // or let it go out of scope
//
// - A dialog is any visible modal window; it matches expect(name) by objectName or class name
//   (with or without namespace). Control names are objectNames, array elements "name(index)".
// - Steps run in order once the dialog is active. A step that fails (no such control, control
//   hidden or disabled, entry not in the list) fails the test and closes the dialog.
// - A modal dialog that was not expected (or not the next one expected) fails the test and is
//   closed: the close box first, then hidden, which ends any modal show.
// - Watchdog: when the script is still running after `timeout`, the test fails with the open
//   dialogs and the dialogs still expected, and every open modal dialog is closed. If the test
//   still hangs 10 seconds later (for instance an event loop that no longer turns), the process
//   ends with that message on stderr.
// - finish() (also run by the destructor) fails for every expected dialog that never appeared
//   and for modal dialogs still open.
class OperatorScript {
  public:
    // How a field gets the focus before the operator types into it.
    enum class Focus { Click, Tab };

    // A step: gets the dialog; returns false to stop (after recording the failure).
    using Step = std::function<bool(QWidget* dialog)>;

    class Dialog {
      public:
        // Mouse click (left button) on a button, check box, option button or any control.
        Dialog& click(const QString& control);
        // Gives the control the focus as an operator does (a click on it, or Tab until it has
        // it) and types the text key by key (KeyPress handlers see each key).
        Dialog& typeKeys(const QString& control, const QString& text, Focus how = Focus::Click);
        // A key to the focused control of the dialog (Qt::Key_Escape, Qt::Key_Return, ...).
        Dialog& pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
        // A key to a control.
        Dialog& pressKey(const QString& control, Qt::Key key,
                         Qt::KeyboardModifiers modifiers = Qt::NoModifier);
        // Replaces the text of a line edit, text edit or editable combo box directly.
        Dialog& setText(const QString& control, const QString& text);
        // Chooses an entry of a combo box, or clicks an item of a list / tree / table view,
        // by its text or by its row.
        Dialog& choose(const QString& control, const QString& entry);
        Dialog& choose(const QString& control, int row);
        // The window's close box.
        Dialog& closeBox();
        // Anything else: checks with EXPECT_*, reading controls, starting a nested call.
        Dialog& run(std::function<void(QWidget* dialog)> action);

      private:
        friend class OperatorScript;
        Dialog(QString name, CallSite where);
        Dialog& add(QString description, Step step);

        QString name_;
        CallSite where_;
        std::vector<std::pair<QString, Step>> steps_;
    };

    explicit OperatorScript(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    ~OperatorScript();
    OperatorScript(const OperatorScript&) = delete;
    OperatorScript& operator=(const OperatorScript&) = delete;

    // Queues the next dialog expected and returns it to add its steps.
    Dialog& expect(const QString& dialog, CallSite where = CallSite::current());

    // Checks that every expected dialog appeared and that none is left open.
    void finish();

    // How many expected dialogs have not appeared yet.
    int remaining() const;

    // The control of that name in a dialog (nullptr if none), for run() steps.
    template <typename T = QWidget>
    static T* find(QWidget* dialog, const QString& control) {
        return dialog ? dialog->findChild<T*>(control) : nullptr;
    }

    // Descriptions of the visible modal dialogs, for example "frmMessageBox 'Quorbel'".
    static QStringList openDialogs();

    // Closes a dialog the way the script closes unexpected ones.
    static void dismiss(QWidget* dialog);

  private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace quorbel
