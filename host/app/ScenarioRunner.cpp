#include "ScenarioRunner.h"

#include <QApplication>
#include <QTimer>

#include "DialogMonitor.h"
#include "HangGuard.h"
#include "ReferenceHost.h"
#include "ScenarioHostRun.h"
#include "ScenarioOperator.h"
#include "ScenarioStandIns.h"
#include "agent/QuorbelClasses.h"

namespace quorbel {

int RunScenario(const Scenario& scenario) {
    ScenarioHostRun run(scenario);
    Transcript& transcript = run.transcript;
    ScenarioStandIns standIns(scenario, transcript, run.model);
    RegisterQuorbelClasses();
    auto host = std::make_unique<ReferenceHost>(run.model);
    run.requireAgentClass();

    DialogMonitor monitor(transcript);
    ScenarioOperator player(scenario, monitor, transcript, run.model);
    // Set past the scenario's own time-out by `HangGrace`, so it only acts when the time-out below
    // could not run because the loop stopped turning.
    HangGuard hangGuard(std::chrono::milliseconds(scenario.timeoutMs) + HangGrace);

    auto abandon = [&](const QString& error) {
        run.abandon(error, [&] { return transcript.render(); });
    };
    player.onFailed = abandon;
    player.onFinished = [] { QCoreApplication::exit(scenarioexit::Done); };
    // The player is the timer's context, so the time-out is dropped once the player is gone.
    QTimer::singleShot(scenario.timeoutMs, &player, [&] {
        abandon(
            QString("timed out after %1 ms, %2").arg(scenario.timeoutMs).arg(player.waitingFor()));
    });

    player.begin([&] {
        const bool started =
            host->startAgent(scenario.progId, run.environment.commandLine(scenario.commandLine));
        transcript.setInitialize(started);
        // With no agent object there is no CAD path file to record, so only the start's result is
        // noted.
        if (DispatchPtr agent = host->agent())
            transcript.setCadPathFile(agent->get("CADPathCommandFile").toString());
    });
    const int code = QApplication::exec();

    DispatchPtr agent = host->agent();
    const bool terminated = run.recordTerminated(agent);
    transcript.setOpenAtEnd(monitor.openDialogs());
    PrintTranscript(transcript.render());

    // Leave nothing behind: end an agent the scenario left running, then free it.
    run.endAgent(agent, terminated);
    // The agent is released before the host that created it.
    agent.reset();
    host.reset();
    // No event loop runs any more, so objects queued for deferred deletion are deleted here before
    // the return.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return code;
}

}  // namespace quorbel
