/*
 * Plays a scenario's actions against the program's dialogs as an operator would. A 10 ms poll
 * timer runs tick, which matches the next action to the topmost modal dialog the DialogMonitor
 * reports. It hands the action to dispatch, which runs it from a fresh zero-delay timer, so a
 * nested event loop inside an action keeps the poll turning. running_ counts the steps begun and
 * not yet returned, and lastStarted_ holds the poll back while a step has not reached its
 * started() call. After the last action, once no modal dialog is open and nothing is running for
 * settleMs, the poll stops and onFinished runs. The first failure stops the poll and reaches
 * onFailed.
 */
#include "ScenarioOperator.h"

#include "OperatorFocus.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>

#include "AgentCallbacks.h"
#include "forms/OperatorInput.h"

namespace quorbel {

namespace {

constexpr int PollMilliseconds = 10;
constexpr int ActivationWaitMilliseconds = 1000;

// A failure of one action, carried to the operator's error exit.
struct ActionFailure {
    QString message;
};

// What an inspection records of one control.
QJsonObject stateOf(QWidget* w) {
    QJsonObject s{{"enabled", w->isEnabled()}, {"visible", w->isVisible()}};
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        s["caption"] = b->text();
        if (b->isCheckable())
            s["checked"] = b->isChecked();
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        s["caption"] = l->text();
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        s["caption"] = g->title();
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        s["text"] = e->text();
        s["locked"] = e->isReadOnly();
        // A text in another colour than usual means something (a value out of tolerance).
        const QColor color = e->palette().color(QPalette::Active, QPalette::Text);
        // The field's colour is compared with the application palette for a line edit, so
        // textColor appears only when the program has changed it.
        if (color != QApplication::palette(e).color(QPalette::Active, QPalette::Text))
            s["textColor"] = color.name();
    } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
        s["text"] = t->toPlainText();
        s["locked"] = t->isReadOnly();
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        s["text"] = p->toPlainText();
        s["locked"] = p->isReadOnly();
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        s["text"] = c->currentText();
        QJsonArray items;
        for (int i = 0; i < c->count(); ++i) items.append(c->itemText(i));
        s["items"] = items;
    } else if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model()) {
        QJsonArray items;
        for (int r = 0; r < v->model()->rowCount(); ++r)
            items.append(v->model()->index(r, 0).data().toString());
        s["items"] = items;
    } else if (auto* tabs = qobject_cast<QTabWidget*>(w); tabs || qobject_cast<QTabBar*>(w)) {
        // The captions of the tabs there are, so that a removed tab shows.
        QTabBar* bar = tabs ? tabs->tabBar() : qobject_cast<QTabBar*>(w);
        QJsonArray items;
        for (int i = 0; i < bar->count(); ++i) items.append(bar->tabText(i));
        s["items"] = items;
        s["current"] = bar->currentIndex() >= 0 ? bar->tabText(bar->currentIndex()) : QString();
    } else if (auto* bar = qobject_cast<QToolBar*>(w)) {
        QJsonArray buttons;
        for (QAction* a : bar->actions()) {
            if (a->isSeparator())
                continue;
            QJsonObject button{
                {"key", a->objectName()}, {"toolTip", a->toolTip()}, {"enabled", a->isEnabled()}};
            if (a->isCheckable())
                button["checked"] = a->isChecked();
            buttons.append(button);
        }
        s["buttons"] = buttons;
    }
    return s;
}

void clickRow(QAbstractItemView* view, const QModelIndex& index) {
    // Scrolling first keeps the row's visual rectangle inside the viewport, where the click lands
    // at its centre.
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->visualRect(index).center());
}

void focusAsAnOperator(const ScenarioAction& action, QWidget* dialog, QWidget* control) {
    if (!FocusAsAnOperator(dialog, control, action.focusByTab ? FocusBy::Tab : FocusBy::Click))
        throw ActionFailure{QString("%1: %2 of %3 does not get the focus from %4")
                                .arg(action.path, action.control, action.dialog,
                                     action.focusByTab ? "Tab" : "a click")};
}

}  // namespace

ScenarioOperator::ScenarioOperator(const Scenario& scenario, DialogMonitor& monitor,
                                   Transcript& transcript, std::shared_ptr<HostModel> model)
    : actions_(scenario.actions),
      settleMs_(scenario.settleMs),
      monitor_(monitor),
      transcript_(transcript),
      model_(std::move(model)) {
    // The timer is only configured here; begin starts it.
    poll_.setInterval(PollMilliseconds);
    connect(&poll_, &QTimer::timeout, this, [this] { tick(); });
}

// running_ counts the start step as a running step, so that tick does not finish the run before
// start has returned. An ActionFailure thrown from start goes to fail like that of any action.
void ScenarioOperator::begin(std::function<void()> start) {
    clock_.start();
    poll_.start();
    ++running_;
    QTimer::singleShot(0, this, [this, start = std::move(start)] {
        started();
        try {
            start();
        } catch (const ActionFailure& f) {
            fail(f.message);
        }
        --running_;
    });
}

// Builds a message for a run that does not move on, for example "waiting for actions[2] (…); open
// modal dialogs: none". It names the next action, the count of steps still running, or the end of
// the run.
QString ScenarioOperator::waitingFor() const {
    QString open = monitor_.openModals().join(", ");
    QString what;
    if (next_ < actions_.size())
        what = QString("actions[%1] (%2)").arg(next_).arg(actions_[next_].describe());
    else if (running_ > 0)
        what = QString("%1 step(s) still running (a wait of the agent that never ends?)")
                   .arg(running_);
    else
        what = "the end of the run";
    return "waiting for " + what + "; open modal dialogs: " + (open.isEmpty() ? "none" : open);
}

void ScenarioOperator::tick() {
    // tick does nothing after a failure, while the latest dispatched step has not started, before
    // the deadline of a Wait, and while mayAct refuses.
    if (failed_ || !lastStarted_ || clock_.elapsed() < waitUntil_ || (mayAct && !mayAct()))
        return;
    QWidget* modal = monitor_.topModal();
    if (next_ < actions_.size()) {
        const ScenarioAction& action = actions_[next_];
        // An action without a dialog (Host, Wait) is dispatched at once, even while a modal dialog
        // is open or other steps run.
        if (action.dialog.isEmpty()) {
            dispatch(static_cast<int>(next_++), nullptr);
            return;
        }
        QWidget* dialog = monitor_.find(action.dialog);
        // This also covers an open modal when the addressed dialog cannot be found. The error
        // comes only after the same modal has stayed up for settleMs.
        if (modal && modal != dialog) {
            if (stuckOn(modal))
                fail(QString("%1.dialog: %2 '%3' is open and waits for the operator, but the "
                             "scenario addresses %4 (%5)")
                         .arg(action.path, DialogMonitor::nameOf(modal), modal->windowTitle(),
                              action.dialog, action.describe()));
            return;
        }
        stuckOn(nullptr);
        // Without a modal dialog for it, an action waits until the earlier ones have returned:
        // over the bus a method change or a selection waits for the host's answers, and the
        // operator acts on what the dialog shows once they are in.
        if (!modal && running_ > 0)
            return;
        // With no modal open and the addressed dialog not found yet, the action simply waits for a
        // later tick.
        if (dialog)
            dispatch(static_cast<int>(next_++), dialog);
        return;
    }
    if (modal) {
        if (stuckOn(modal))
            fail(QString("dialog %1 '%2' opened after the last action; the scenario has no "
                         "action for it")
                     .arg(DialogMonitor::nameOf(modal), modal->windowTitle()));
        return;
    }
    stuckOn(nullptr);
    // Any running step restarts the settle time, so the run ends only after settleMs of quiet in a
    // row; with 200 ms that is about 20 quiet ticks.
    if (running_ > 0) {
        settleFrom_ = -1;
        return;
    }
    if (settleFrom_ < 0)
        settleFrom_ = clock_.elapsed();
    if (clock_.elapsed() - settleFrom_ >= settleMs_) {
        poll_.stop();
        if (onFinished)
            onFinished();
    }
}

// The step runs from the event loop, once the operator may act there: a call that began
// between the poll and this step holds it back until it has ended.
void ScenarioOperator::runWhenAllowed(std::function<void()> step) {
    // A null mayAct always allows the step. A refusal re-queues the step after 1 ms, for as long
    // as the refusals last.
    QTimer::singleShot(0, this, [this, step = std::move(step)]() mutable {
        if (!mayAct || mayAct()) {
            step();
            return;
        }
        QTimer::singleShot(
            1, this, [this, step = std::move(step)]() mutable { runWhenAllowed(std::move(step)); });
    });
}

// A modal dialog that no action answers may still be closed by the program or the host (a
// Terminate); only one that stays open for the settle time is an error.
bool ScenarioOperator::stuckOn(QWidget* modal) {
    // The time counts from the first tick that sees this widget as the modal. For example, first
    // seen at 1000 ms with a settle time of 200 ms, it counts as stuck from 1200 ms. Passing
    // nullptr resets the tracking.
    if (modal != stuckOn_) {
        stuckOn_ = modal;
        stuckSince_ = clock_.elapsed();
    }
    return modal && clock_.elapsed() - stuckSince_ >= settleMs_;
}

void ScenarioOperator::dispatch(int index, QWidget* dialog) {
    // The action runs from its own timer: a nested event loop inside it keeps this poll turning.
    lastStarted_ = false;
    // Counting the step as running before it is queued stops tick from moving on, or finishing the
    // run, in the gap before it runs.
    ++running_;
    // The QPointer notices a dialog deleted before the queued step runs. hadDialog tells that case
    // apart from an action that never had a dialog.
    QPointer<QWidget> target(dialog);
    runWhenAllowed([this, index, target, hadDialog = dialog != nullptr] {
        const ScenarioAction& action = actions_[static_cast<size_t>(index)];
        try {
            if (hadDialog && (!target || !target->isVisible()))
                throw ActionFailure{action.path + ": " + action.dialog +
                                    " closed before the action could be done"};
            // The action enters the transcript only once its dialog is known to be still visible.
            transcript_.addAction(index, action.describe());
            perform(action, target);
        } catch (const ActionFailure& f) {
            fail(f.message);
        }
        started();  // an action that failed before its effect must not hold the others back
        --running_;
    });
}

QWidget* ScenarioOperator::usableControl(const ScenarioAction& action, QWidget* dialog,
                                         bool needEnabled) {
    // findChild searches every descendant by objectName and returns one match.
    QWidget* control = dialog->findChild<QWidget*>(action.control);
    const QString where = action.path + ".control";
    if (!control)
        throw ActionFailure{
            QString("%1: %2 has no control '%3'").arg(where, action.dialog, action.control)};
    // Controls that are hidden or disabled are refused only when needEnabled is set; every caller
    // in this file sets it.
    if (needEnabled && !control->isVisible())
        throw ActionFailure{
            QString("%1: control '%2' of %3 is hidden").arg(where, action.control, action.dialog)};
    if (needEnabled && !control->isEnabled())
        throw ActionFailure{QString("%1: control '%2' of %3 is disabled")
                                .arg(where, action.control, action.dialog)};
    return control;
}

void ScenarioOperator::perform(const ScenarioAction& action, QWidget* dialog) {
    using K = ScenarioAction::Kind;
    if (action.kind == K::TypeKeys || action.kind == K::PressKey) {
        // Keys go to the active window; a window that never becomes active is still operated.
        QPointer<QWidget> target(dialog);
        // The activation wait is capped at 1000 ms, and its result is ignored; only a dialog that
        // closed or was hidden meanwhile ends the action.
        dialog->activateWindow();
        (void)QTest::qWaitFor([&] { return !target || target->isActiveWindow(); },
                              ActivationWaitMilliseconds);
        if (!target || !target->isVisible())
            throw ActionFailure{action.path + ": " + action.dialog + " closed before the action"};
    }
    switch (action.kind) {
        case K::Click: {
            // In each case, started() runs after the checks that can fail and just before the
            // effect. A click that opens a nested event loop therefore has already released the
            // next action.
            QWidget* w = usableControl(action, dialog, true);
            started();
            QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, ClickPoint(w));
            break;
        }
        case K::TypeKeys: {
            QWidget* w = nullptr;
            if (!action.control.isEmpty()) {
                w = usableControl(action, dialog, true);
                started();
                focusAsAnOperator(action, dialog, w);
                // A field may hand the focus on when it gets it (a touch keypad opens).
                w = QApplication::focusWidget();
            } else {
                w = QApplication::focusWidget();
                if (!w || !dialog->isAncestorOf(w)) {
                    w = dialog;
                    FocusControl(w);
                }
                started();
            }
            // A null focus widget falls back to the dialog itself.
            QTest::keyClicks(w ? w : dialog, action.text);
            break;
        }
        case K::PressKey: {
            QWidget* w = action.control.isEmpty() ? QApplication::focusWidget()
                                                  : usableControl(action, dialog, true);
            // A focused widget outside this dialog, or no focused widget at all, falls back to the
            // dialog.
            if (!w || (w != dialog && !dialog->isAncestorOf(w)))
                w = dialog;
            FocusControl(w);
            started();
            QTest::keyClick(w, action.key.key(), action.key.keyboardModifiers());
            break;
        }
        case K::SetText: {
            QWidget* w = usableControl(action, dialog, true);
            started();
            // The text is set directly, without key events; only an editable combo box takes one.
            if (auto* edit = qobject_cast<QLineEdit*>(w))
                edit->setText(action.text);
            else if (auto* text = qobject_cast<QTextEdit*>(w))
                text->setPlainText(action.text);
            else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
                plain->setPlainText(action.text);
            else if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->isEditable())
                combo->setEditText(action.text);
            else
                throw ActionFailure{action.path + ".control: '" + action.control +
                                    "' takes no text"};
            break;
        }
        case K::Choose:
            choose(action, usableControl(action, dialog, true));
            break;
        case K::CloseBox:
            started();
            dialog->close();
            break;
        case K::Answer: {
            QPushButton* chosen = nullptr;
            // The buttons are scanned as cmdButton(1), cmdButton(2) and so on, up to the first
            // missing index. Each button's Tag property is read as an integer and compared with
            // the result code. When several match, the last one is chosen.
            for (int i = 1;; ++i) {
                auto* b = dialog->findChild<QPushButton*>(QString("cmdButton(%1)").arg(i));
                if (!b)
                    break;
                if (b->property("Tag").toString().toInt() == action.answer)
                    chosen = b;
            }
            if (!chosen)
                throw ActionFailure{QString("%1.answer: the message box has no button with the "
                                            "result %2")
                                        .arg(action.path)
                                        .arg(action.answer)};
            // The monitor is told about the dialog's default button before the click may close the
            // dialog.
            monitor_.noteDefaultButton(dialog);
            started();
            QTest::mouseClick(chosen, Qt::LeftButton, Qt::NoModifier, ClickPoint(chosen));
            break;
        }
        case K::Inspect:
            inspect(action, dialog);
            break;
        case K::Host:
            started();
            callAgentUnattended(*model_, action.member);
            break;
        case K::Wait:
            // The Wait only sets a deadline on the run's clock, and tick skips its work until
            // then. dispatch still calls started() afterwards.
            waitUntil_ = clock_.elapsed() + action.waitMs;
            break;
    }
}

// A combo box entry, a list row, a toolbar button or a tab, by text or by position. A combo
// box choice and a page switch never wait for the operator: they finish (with any host round
// trips they cause) before the next action runs, so what that action sees does not depend on
// how fast the host answers. A list row or a toolbar button may start a wait (measuring) that
// the next actions act in.
void ScenarioOperator::choose(const ScenarioAction& action, QWidget* w) {
    const QString what =
        action.row >= 0 ? QString("row %1").arg(action.row) : "'" + action.text + "'";
    auto missing = [&] {
        return ActionFailure{action.path + ".choose: '" + action.control + "' has no " + what};
    };
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // findText returns -1 for a missing text, and the range check turns that, or a row past
        // the end, into a failure.
        int row = action.row >= 0 ? action.row : combo->findText(action.text);
        if (row < 0 || row >= combo->count())
            throw missing();
        combo->setCurrentIndex(row);
        // setCurrentIndex alone does not emit the activated signals a user's choice sends, so they
        // are emitted here.
        emit combo->activated(row);
        emit combo->textActivated(combo->itemText(row));
        // started() comes after the choice has returned, which keeps the next action back until
        // the choice's effects, host round trips included, are done.
        started();
    } else if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
        QModelIndex index;
        if (action.row >= 0) {
            // A row beyond the model's row count gives an invalid index, which fails below.
            index = view->model()->index(action.row, 0);
        } else {
            // The match starts at row 0 of column 0 and returns only the first exact display-text
            // match.
            const QModelIndexList found = view->model()->match(
                view->model()->index(0, 0), Qt::DisplayRole, action.text, 1, Qt::MatchExactly);
            if (!found.isEmpty())
                index = found.first();
        }
        if (!index.isValid())
            throw missing();
        started();
        clickRow(view, index);
    } else if (auto* bar = qobject_cast<QToolBar*>(w)) {
        QList<QAction*> buttons;
        for (QAction* a : bar->actions())
            if (!a->isSeparator())
                buttons.append(a);
        QAction* chosen = nullptr;
        // The position counts the buttons without separators. Text matches an action's objectName,
        // text or tooltip, and the last match wins.
        if (action.row >= 0 && action.row < buttons.size())
            chosen = buttons[action.row];
        for (QAction* a : buttons)
            if (action.row < 0 && (a->objectName() == action.text || a->text() == action.text ||
                                   a->toolTip() == action.text))
                chosen = a;
        if (!chosen)
            throw missing();
        if (!chosen->isEnabled())
            throw ActionFailure{action.path + ".choose: toolbar button " + what + " is disabled"};
        started();
        // The toolbar's button widget is clicked when there is one; an action without a widget is
        // triggered directly.
        if (QWidget* button = bar->widgetForAction(chosen))
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, ClickPoint(button));
        else
            chosen->trigger();
    } else if (auto* tabs = qobject_cast<QTabWidget*>(w); tabs || qobject_cast<QTabBar*>(w)) {
        QTabBar* bar = tabs ? tabs->tabBar() : qobject_cast<QTabBar*>(w);
        int tab = action.row;
        // Without a position, the last tab whose text matches is chosen.
        for (int i = 0; action.row < 0 && i < bar->count(); ++i)
            if (bar->tabText(i) == action.text)
                tab = i;
        if (tab < 0 || tab >= bar->count())
            throw missing();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(tab).center());
        started();
    } else {
        throw ActionFailure{action.path + ".control: '" + action.control +
                            "' is not a combo box, list, toolbar or tab strip"};
    }
}

void ScenarioOperator::inspect(const ScenarioAction& action, QWidget* dialog) {
    QJsonObject controls;
    for (const QString& name : action.controls) {
        // Unlike usableControl, an inspection does not refuse hidden or disabled controls, so
        // their state can be recorded.
        QWidget* w = dialog->findChild<QWidget*>(name);
        if (!w)
            throw ActionFailure{QString("%1.inspect: %2 has no control '%3'")
                                    .arg(action.path, action.dialog, name)};
        controls[name] = stateOf(w);
    }
    // Each Inspect action adds one entry to the transcript, with the dialog's window title at that
    // moment.
    transcript_.addInspection(QJsonObject{{"action", action.path},
                                          {"dialog", action.dialog},
                                          {"title", dialog->windowTitle()},
                                          {"controls", controls}});
}

void ScenarioOperator::fail(const QString& error) {
    // Only the first failure counts. Stopping the poll ends all further ticks, and onFailed may be
    // unset.
    if (failed_)
        return;
    failed_ = true;
    poll_.stop();
    if (onFailed)
        onFailed(error);
}

}  // namespace quorbel
