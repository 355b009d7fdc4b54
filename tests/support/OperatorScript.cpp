/*
 * A poll timer, started by the constructor and firing every 10 ms, scans the visible modal
 * windows; each appearance is handled once, either matched against the front of the expected queue
 * and passed to act(), or reported and dismissed. Dialog builders only record described closures,
 * and nothing touches a widget until its dialog appears. act() runs the steps from a single-shot
 * timer, so a step that opens a nested modal dialog blocks in that dialog's event loop while the
 * poll keeps serving it. A watchdog thread reads only a mutex-guarded summary string and ends the
 * process if finished is not set in time.
 */
#include "OperatorScript.h"
#include "OperatorFocus.h"
#include "forms/OperatorInput.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace quorbel {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int PollMilliseconds = 10;
// Added to the script's timeout before the watchdog ends the process. onTimeout has already tried
// to dismiss the dialogs by then, so this fires only when events stop being processed. With the
// default 20 s timeout, the process ends 30 s after the script was constructed.
constexpr auto HangGrace = std::chrono::seconds(10);

// Label for failure messages: the objectName, or the class name when that is empty, followed by
// the quoted window title. For example, a dialog named frmMessageBox titled Go gives
// "frmMessageBox 'Go'".
QString describe(const QWidget* w) {
    QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                             : w->objectName();
    return QStringLiteral("%1 '%2'").arg(name, w->windowTitle());
}

// Any visible window with window or application modality counts, whether or not it is a QDialog.
bool isModalDialog(const QWidget* w) {
    return w->isWindow() && w->isVisible() && w->windowModality() != Qt::NonModal;
}

QList<QWidget*> modalDialogs() {
    QList<QWidget*> dialogs;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (isModalDialog(w))
            dialogs.append(w);
    }
    return dialogs;
}

// Matches an exact objectName, an exact class name, or a class name ending in "::" plus the name.
// Foo matches ns::Foo but not ns::MyFoo, because the "::" must come right before it.
bool matches(const QWidget* w, const QString& name) {
    if (w->objectName() == name)
        return true;
    const QString className = QString::fromLatin1(w->metaObject()->className());
    return className == name || className.endsWith(QStringLiteral("::") + name);
}

QString toText(const QStringList& list) {
    return list.isEmpty() ? QStringLiteral("none") : list.join(QStringLiteral(", "));
}

// The control, or nullptr after recording why the operator could not use it.
QWidget* usableControl(QWidget* dialog, const QString& name, const QString& action) {
    // findChild searches recursively, so the control can sit at any depth inside the dialog.
    QWidget* control = dialog->findChild<QWidget*>(name);
    const QString where = describe(dialog);
    // The checks run in the order missing, hidden, disabled, so the message names the first
    // obstacle; only a control that passes all three is returned.
    if (!control)
        ADD_FAILURE() << "Operator script: " << where.toStdString() << " has no control '"
                      << name.toStdString() << "' to " << action.toStdString();
    else if (!control->isVisible())
        ADD_FAILURE() << "Operator script: control '" << name.toStdString() << "' of "
                      << where.toStdString() << " is hidden; cannot " << action.toStdString();
    else if (!control->isEnabled())
        ADD_FAILURE() << "Operator script: control '" << name.toStdString() << "' of "
                      << where.toStdString() << " is disabled; cannot " << action.toStdString();
    else
        return control;
    return nullptr;
}

bool focusAsAnOperator(QWidget* dialog, QWidget* control, OperatorScript::Focus how) {
    // Waits up to a second for activation but ignores the outcome, so focusing is still tried on
    // an inactive window; only FocusAsAnOperator's result decides success.
    dialog->activateWindow();
    (void)QTest::qWaitFor([dialog] { return dialog->isActiveWindow(); }, 1000);
    const bool byTab = how == OperatorScript::Focus::Tab;
    if (FocusAsAnOperator(dialog, control, byTab ? FocusBy::Tab : FocusBy::Click))
        return true;
    ADD_FAILURE() << "Operator script: " << control->objectName().toStdString() << " of "
                  << describe(dialog).toStdString() << " does not get the focus from "
                  << (byTab ? "Tab" : "a click");
    return false;
}

// Tells when a watched window hides: a dialog hidden and shown again between two polls is a
// new dialog to the operator, though the poll never saw it closed.
class HideWatcher : public QObject {
  public:
    explicit HideWatcher(std::function<void(QObject*)> onHide) : onHide_(std::move(onHide)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide)
            onHide_(watched);
        // Returning false lets the Hide event still reach the widget; the filter only observes it.
        return false;
    }

  private:
    std::function<void(QObject*)> onHide_;
};

}  // namespace

struct OperatorScript::Impl {
    std::chrono::milliseconds timeout;
    Clock::time_point start = Clock::now();
    std::deque<std::shared_ptr<Dialog>> expected;
    // QPointer entries become null when a dialog is deleted, and tick drops those entries.
    QList<QPointer<QWidget>> handled;
    // Removes a dialog as soon as it hides, so if it is shown again before the next poll, tick
    // treats it as a new appearance.
    HideWatcher hidden{[this](QObject* w) {
        handled.removeIf([w](const QPointer<QWidget>& h) { return h == w; });
    }};
    QTimer poll;
    bool timedOut = false;
    bool finished = false;
    // Captured by every act() timer. The destructor sets it false, so queued or running step
    // sequences stop at the next step boundary.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    // The hang watchdog runs on its own thread and sees only this text.
    std::mutex mutex;
    std::condition_variable wake;
    // Summary of open and expected dialogs, rewritten by updateState and read by the watchdog only
    // when it reports a hang.
    std::string state;
    std::string testName;
    std::thread watchdog;

    void tick();
    void act(QWidget* dialog, std::shared_ptr<Dialog> script);
    void onTimeout();
    void updateState();
    QStringList stillExpected() const;
    void watch();
};

OperatorScript::Dialog::Dialog(QString name, CallSite where)
    : name_(std::move(name)), where_(where) {}

OperatorScript::Dialog& OperatorScript::Dialog::add(QString description, Step step) {
    // Steps are only recorded here and run later in act(), so a control need not exist when
    // expect() is called.
    steps_.emplace_back(std::move(description), std::move(step));
    return *this;
}

OperatorScript::Dialog& OperatorScript::Dialog::click(const QString& control) {
    return add(QStringLiteral("click ") + control, [control](QWidget* dialog) {
        QWidget* w = usableControl(dialog, control, QStringLiteral("click it"));
        if (!w)
            return false;
        // QTest sends a real press and release, so the control's own mouse handling and clicked
        // signals run as for an operator.
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, ClickPoint(w));
        return true;
    });
}

OperatorScript::Dialog& OperatorScript::Dialog::typeKeys(const QString& control,
                                                         const QString& text, Focus how) {
    return add(QStringLiteral("type into ") + control, [control, text, how](QWidget* dialog) {
        QWidget* w = usableControl(dialog, control, QStringLiteral("type into it"));
        if (!w || !focusAsAnOperator(dialog, w, how))
            return false;
        // Keys go to the widget that has the focus after focusing, not to w, so a control whose
        // focus passes to a child gets the text where an operator's typing would land.
        QTest::keyClicks(QApplication::focusWidget(), text);
        return true;
    });
}

OperatorScript::Dialog& OperatorScript::Dialog::pressKey(Qt::Key key,
                                                         Qt::KeyboardModifiers modifiers) {
    return add(QStringLiteral("press a key"), [key, modifiers](QWidget* dialog) {
        // Uses the focused widget only if it lies inside this dialog; otherwise, including when
        // nothing has focus, the key goes to the dialog itself.
        QWidget* focus = QApplication::focusWidget();
        QWidget* target = focus && dialog->isAncestorOf(focus) ? focus : dialog;
        QTest::keyClick(target, key, modifiers);
        return true;
    });
}

OperatorScript::Dialog& OperatorScript::Dialog::pressKey(const QString& control, Qt::Key key,
                                                         Qt::KeyboardModifiers modifiers) {
    return add(QStringLiteral("press a key in ") + control,
               [control, key, modifiers](QWidget* dialog) {
                   QWidget* w = usableControl(dialog, control, QStringLiteral("press a key"));
                   if (!w)
                       return false;
                   FocusControl(w);
                   QTest::keyClick(w, key, modifiers);
                   return true;
               });
}

OperatorScript::Dialog& OperatorScript::Dialog::setText(const QString& control,
                                                        const QString& text) {
    return add(QStringLiteral("set the text of ") + control, [control, text](QWidget* dialog) {
        QWidget* w = usableControl(dialog, control, QStringLiteral("set its text"));
        if (!w)
            return false;
        // Sets the text directly without key events, unlike typeKeys. The casts are tried in
        // order, and a combo box that is not editable falls through to the failure.
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            edit->setText(text);
        else if (auto* textEdit = qobject_cast<QTextEdit*>(w))
            textEdit->setPlainText(text);
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
            plain->setPlainText(text);
        else if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->isEditable())
            combo->setEditText(text);
        else {
            ADD_FAILURE() << "Operator script: control '" << control.toStdString()
                          << "' takes no text";
            return false;
        }
        return true;
    });
}

namespace {

// Chooses row `row` of a combo box or clicks it in an item view.
bool chooseRow(QWidget* w, const QString& control, int row) {
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // An out-of-range row fails the test here instead of being passed to setCurrentIndex.
        if (row < 0 || row >= combo->count()) {
            ADD_FAILURE() << "Operator script: combo box '" << control.toStdString()
                          << "' has no entry " << row;
            return false;
        }
        combo->setCurrentIndex(row);
        // setCurrentIndex does not emit activated or textActivated, which Qt emits only for a
        // user's choice, so both are emitted by hand for code connected to them.
        emit combo->activated(row);
        emit combo->textActivated(combo->itemText(row));
        return true;
    }
    if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
        // Only column 0 of a top-level row is addressed, so a tree's child items cannot be reached
        // by row.
        const QModelIndex index = view->model() ? view->model()->index(row, 0) : QModelIndex();
        if (!index.isValid()) {
            ADD_FAILURE() << "Operator script: list '" << control.toStdString() << "' has no row "
                          << row;
            return false;
        }
        // Scrolls first so that visualRect gives an on-screen rectangle in viewport coordinates,
        // then clicks its centre as a user would.
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->visualRect(index).center());
        return true;
    }
    ADD_FAILURE() << "Operator script: control '" << control.toStdString()
                  << "' is neither a combo box nor a list";
    return false;
}

// Exact text only. Combo boxes use findText; views search DisplayRole in column 0 from the first
// row for one hit. Returns -1 if the entry is absent or the control is neither kind, and choose()
// reports that as a missing entry.
int rowOf(QWidget* w, const QString& entry) {
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->findText(entry, Qt::MatchExactly);
    if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
        const QModelIndexList found = view->model()->match(
            view->model()->index(0, 0), Qt::DisplayRole, entry, 1, Qt::MatchExactly);
        return found.isEmpty() ? -1 : found.first().row();
    }
    return -1;
}

}  // namespace

OperatorScript::Dialog& OperatorScript::Dialog::choose(const QString& control,
                                                       const QString& entry) {
    return add(QStringLiteral("choose '%1' in %2").arg(entry, control),
               [control, entry](QWidget* dialog) {
                   QWidget* w = usableControl(dialog, control, QStringLiteral("choose an entry"));
                   if (!w)
                       return false;
                   const int row = rowOf(w, entry);
                   if (row < 0) {
                       ADD_FAILURE() << "Operator script: '" << control.toStdString()
                                     << "' has no entry '" << entry.toStdString() << "'";
                       return false;
                   }
                   return chooseRow(w, control, row);
               });
}

OperatorScript::Dialog& OperatorScript::Dialog::choose(const QString& control, int row) {
    return add(QStringLiteral("choose row %1 in %2").arg(row).arg(control),
               [control, row](QWidget* dialog) {
                   QWidget* w = usableControl(dialog, control, QStringLiteral("choose an entry"));
                   return w && chooseRow(w, control, row);
               });
}

OperatorScript::Dialog& OperatorScript::Dialog::closeBox() {
    return add(QStringLiteral("press the close box"), [](QWidget* dialog) {
        // close() goes through the dialog's closeEvent, which may refuse the close, as a press of
        // the close box would.
        dialog->close();
        return true;
    });
}

OperatorScript::Dialog& OperatorScript::Dialog::run(std::function<void(QWidget*)> action) {
    // Always reports success: failures inside the action count only through its own EXPECT_ calls
    // and do not stop later steps.
    return add(QStringLiteral("run a step"), [action = std::move(action)](QWidget* dialog) {
        action(dialog);
        return true;
    });
}

OperatorScript::OperatorScript(std::chrono::milliseconds timeout) : d_(std::make_unique<Impl>()) {
    d_->timeout = timeout;
    // current_test_info is null outside a running test, which leaves testName empty in the
    // watchdog's message.
    if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info())
        d_->testName = std::string(test->test_suite_name()) + "." + test->name();
    d_->poll.setInterval(PollMilliseconds);
    // The connection has no context object, so it lives as long as the timer, which Impl owns.
    QObject::connect(&d_->poll, &QTimer::timeout, [impl = d_.get()] { impl->tick(); });
    d_->poll.start();
    // Gives the watchdog a summary even if no tick ever runs.
    d_->updateState();
    // Started last, after every field the watchdog reads has been set.
    d_->watchdog = std::thread([impl = d_.get()] { impl->watch(); });
}

OperatorScript::~OperatorScript() {
    if (!d_->finished)
        finish();
    *d_->alive = false;
    {
        // Setting finished under the mutex before notifying lets watch() see its predicate true
        // and return, so join() does not wait out the timeout.
        std::lock_guard lock(d_->mutex);
        d_->finished = true;
    }
    d_->wake.notify_all();
    d_->watchdog.join();
}

OperatorScript::Dialog& OperatorScript::expect(const QString& dialog, CallSite where) {
    // A finished script no longer watches: the dialog would wait for an operator for ever.
    if (d_->finished)
        ADD_FAILURE_AT(where.file_name(), where.line())
            << "Operator script: " << dialog.toStdString()
            << " queued after finish(); a finished script acts no more, use a new one";
    // Dialog's constructor is private, so it is reached with new through the friend class. The
    // shared_ptr lets act() keep a popped Dialog alive while its steps run, and the returned
    // reference stays valid as more dialogs are queued.
    d_->expected.push_back(std::shared_ptr<Dialog>(new Dialog(dialog, where)));
    d_->updateState();
    return *d_->expected.back();
}

int OperatorScript::remaining() const {
    return static_cast<int>(d_->expected.size());
}

void OperatorScript::finish() {
    // The poll stops first, so no dialog can be matched while the queue is emptied and reported.
    d_->poll.stop();
    for (const auto& dialog : d_->expected)
        ADD_FAILURE_AT(dialog->where_.file_name(), dialog->where_.line())
            << "Operator script: expected dialog " << dialog->name_.toStdString()
            << " did not appear";
    d_->expected.clear();
    for (QWidget* w : modalDialogs()) {
        ADD_FAILURE() << "Operator script: dialog " << describe(w).toStdString()
                      << " is still open at the end of the test";
        w->hide();
    }
    std::lock_guard lock(d_->mutex);
    d_->finished = true;
}

QStringList OperatorScript::openDialogs() {
    QStringList names;
    for (QWidget* w : modalDialogs()) names.append(describe(w));
    return names;
}

void OperatorScript::dismiss(QWidget* dialog) {
    // The QPointer covers a dialog that close() deletes. The hide covers a dialog whose closeEvent
    // ignored the close.
    QPointer<QWidget> w(dialog);
    if (w)
        w->close();
    if (w && w->isVisible())
        w->hide();
}

void OperatorScript::Impl::tick() {
    // Dialogs that are deleted or hidden are forgotten, so a dialog shown again is handled as a
    // new appearance.
    handled.removeIf([](const QPointer<QWidget>& w) { return !w || !w->isVisible(); });
    // The timeout is reported once; timedOut keeps later ticks from reporting it again.
    if (!timedOut && Clock::now() - start > timeout)
        onTimeout();

    for (QWidget* w : modalDialogs()) {
        if (handled.contains(w))
            continue;
        handled.append(w);
        w->installEventFilter(&hidden);
        // Only the front of the queue can match, so expected dialogs must appear in order. After a
        // timeout, no dialog is acted on any more.
        if (!timedOut && !expected.empty() && matches(w, expected.front()->name_)) {
            std::shared_ptr<Dialog> script = expected.front();
            expected.pop_front();
            act(w, std::move(script));
            continue;
        }
        if (expected.empty())
            ADD_FAILURE() << "Operator script: unexpected dialog " << describe(w).toStdString();
        else
            ADD_FAILURE() << "Operator script: unexpected dialog " << describe(w).toStdString()
                          << " while expecting " << expected.front()->name_.toStdString();
        // Queued with the dialog as context, so tick finishes its scan first and the call is
        // dropped if the dialog is deleted before then.
        QTimer::singleShot(0, w, [w] { dismiss(w); });
    }
    updateState();
}

void OperatorScript::Impl::act(QWidget* dialog, std::shared_ptr<Dialog> script) {
    // Each dialog's steps run from their own single-shot timer: a step that opens a nested
    // dialog blocks there, while the poll timer keeps turning in the nested event loop.
    QPointer<QWidget> target(dialog);
    // With the dialog as the timer's context, the steps never start if the dialog is deleted
    // first. target and flag are checked again before each step because a step can process events
    // and outlive either.
    QTimer::singleShot(0, dialog, [target, script, flag = alive] {
        // A dialog that never becomes active (another window on top) is still operated.
        (void)QTest::qWaitFor([&] { return !target || target->isActiveWindow(); }, 1000);
        QCoreApplication::processEvents();
        for (const auto& [description, step] : script->steps_) {
            if (!*flag)
                return;
            if (!target || !target->isVisible()) {
                ADD_FAILURE_AT(script->where_.file_name(), script->where_.line())
                    << "Operator script: " << script->name_.toStdString()
                    << " closed before the step '" << description.toStdString() << "'";
                return;
            }
            if (!step(target)) {
                ADD_FAILURE_AT(script->where_.file_name(), script->where_.line())
                    << "Operator script: step '" << description.toStdString() << "' in "
                    << script->name_.toStdString() << " failed; closing the dialog";
                // Closing the dialog after a failed step lets the blocked call in the test return,
                // so the test can go on and report.
                dismiss(target);
                return;
            }
        }
    });
}

void OperatorScript::Impl::onTimeout() {
    timedOut = true;
    ADD_FAILURE() << "Operator script timed out after " << timeout.count()
                  << " ms. Open dialogs: " << toText(openDialogs()).toStdString()
                  << ". Still expected: " << toText(stillExpected()).toStdString();
    // Dismissal is queued per dialog with that dialog as context, as for unexpected dialogs, so a
    // dialog deleted in the meantime is skipped.
    for (QWidget* w : modalDialogs()) QTimer::singleShot(0, w, [w] { dismiss(w); });
}

QStringList OperatorScript::Impl::stillExpected() const {
    QStringList names;
    for (const auto& dialog : expected) names.append(dialog->name_);
    return names;
}

void OperatorScript::Impl::updateState() {
    // The text is built before the lock is taken, so the critical section is only the assignment.
    const std::string text = "open dialogs: " + toText(openDialogs()).toStdString() +
                             "; still expected: " + toText(stillExpected()).toStdString();
    std::lock_guard lock(mutex);
    state = text;
}

void OperatorScript::Impl::watch() {
    std::unique_lock lock(mutex);
    // The predicate is rechecked after every wake, so a spurious wakeup does not end the wait. A
    // true result means finished was set before start + timeout + HangGrace.
    if (wake.wait_until(lock, start + timeout + HangGrace, [this] { return finished; }))
        return;
    std::fprintf(stderr, "\n[  FAILED  ] %s hung: the operator script gave up after %lld ms; %s\n",
                 testName.c_str(), static_cast<long long>(timeout.count()), state.c_str());
    std::fflush(stderr);
    // _Exit skips atexit handlers and static destructors, which is why stderr is flushed just
    // before.
    std::_Exit(EXIT_FAILURE);
}

}  // namespace quorbel
