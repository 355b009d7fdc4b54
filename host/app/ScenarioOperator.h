#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <vector>

#include "DialogMonitor.h"
#include "Scenario.h"
#include "Transcript.h"

namespace quorbel {

// Plays the operator (and the host's own calls) of a scenario: each action waits until its
// dialog is open, then acts on it with real mouse clicks and key presses. Actions run from the
// event loop, so an action whose click opens a nested loop (a construction waiting for the
// host, a message box) lets the next actions run inside it.
//
// The run fails, naming the action, when a control cannot be used, when a modal dialog waits
// (for the settle time) for an answer that the next action does not give, or when a dialog
// opens after the last action and stays open. It ends when every action has returned and the
// process has been quiet for the settle time.
class ScenarioOperator : public QObject {
  public:
    ScenarioOperator(const Scenario& scenario, DialogMonitor& monitor, Transcript& transcript,
                     std::shared_ptr<HostModel> model);

    // Starts polling and runs `start` (creating the agent) as the first step.
    void begin(std::function<void()> start);

    std::function<void()> onFinished;
    std::function<void(const QString& error)> onFailed;
    // Whether the operator may act from the event loop running now (unset: always). Over the
    // bus the agent's calls to the host wait in event loops that one process does not have;
    // no action may run inside those, or it would come before the call's end.
    std::function<bool()> mayAct;

    // What the run waits for now, for the watchdog's message.
    QString waitingFor() const;

  private:
    void tick();
    void dispatch(int index, QWidget* dialog);
    void runWhenAllowed(std::function<void()> step);
    void perform(const ScenarioAction& action, QWidget* dialog);
    void choose(const ScenarioAction& action, QWidget* control);
    void inspect(const ScenarioAction& action, QWidget* dialog);
    QWidget* usableControl(const ScenarioAction& action, QWidget* dialog, bool needEnabled);
    void fail(const QString& error);
    bool stuckOn(QWidget* modal);
    // Marks the current step as under way: from now on later steps may run nested in it.
    void started() { lastStarted_ = true; }

    std::vector<ScenarioAction> actions_;
    int settleMs_;
    DialogMonitor& monitor_;
    Transcript& transcript_;
    std::shared_ptr<HostModel> model_;

    QTimer poll_;
    size_t next_ = 0;
    bool lastStarted_ = false;
    int running_ = 0;
    bool failed_ = false;
    QElapsedTimer clock_;
    qint64 waitUntil_ = 0;
    qint64 settleFrom_ = -1;
    QPointer<QWidget> stuckOn_;
    qint64 stuckSince_ = 0;
};

}  // namespace quorbel
