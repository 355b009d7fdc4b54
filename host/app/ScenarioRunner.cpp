#include "ScenarioRunner.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

#include "AgentCallbacks.h"
#include "DialogMonitor.h"
#include "HangGuard.h"
#include "ReferenceHost.h"
#include "ReportStandIn.h"
#include "ScenarioEnvironment.h"
#include "ScenarioOperator.h"
#include "TranscriptHelpEngine.h"
#include "agent/AgentClasses.h"
#include "agent/QuorbelClasses.h"
#include "automation/ClassRegistry.h"
#include "construct/SubDialogs.h"
#include "services/HelpEngine.h"

namespace quorbel {

namespace {

void print(const QByteArray& text) {
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    std::fflush(stdout);
}

QString knownAgents() {
    QStringList names;
    for (const AgentClass& c : agentClasses()) names.append(QString::fromStdString(c.progId));
    return names.join(", ");
}

ReportOutcome outcomeOf(const ScenarioReport& report, std::weak_ptr<HostModel> model) {
    ReportOutcome outcome = report.outcome;
    if (!report.whileOpen.empty())
        outcome.whileOpen = [model, member = report.whileOpen] {
            if (auto m = model.lock())
                callAgentUnattended(*m, member);
        };
    return outcome;
}

}  // namespace

int RunScenario(const Scenario& scenario) {
    UseScenarioLocale(scenario);
    ScenarioEnvironment environment(scenario);
    HostConfig config = scenario.host;
    config.programInformationFile = environment.programInformationFile();
    auto model = std::make_shared<HostModel>(config);
    Transcript transcript(model, [&](std::string text) { return environment.scrub(text); });
    transcript.setProgramInformationFile(environment.programInformationFile());
    transcript.recordHostState(environment.registryValues());

    SetHelpEngine(std::make_shared<TranscriptHelpEngine>(transcript));
    struct RestoreHelpEngine {
        ~RestoreHelpEngine() { SetHelpEngine(nullptr); }
    } restoreHelpEngine;
    RegisterQuorbelClasses();
    auto host = std::make_unique<ReferenceHost>(model);
    if (!ClassRegistry::instance().isRegistered(scenario.progId))
        throw ScenarioError("agent.progId",
                            QString("no agent class is registered as '%1' (the "
                                    "agents are %2)")
                                .arg(QString::fromStdString(scenario.progId), knownAgents()));
    if (scenario.report) {
        ReportOutcome outcome = outcomeOf(*scenario.report, model);
        SetInspectionReportFactory([outcome, &transcript]() -> DispatchPtr {
            return std::make_shared<ReportStandIn>(outcome, transcript);
        });
    }

    DialogMonitor monitor(transcript);
    ScenarioOperator player(scenario, monitor, transcript, model);
    HangGuard hangGuard(std::chrono::milliseconds(scenario.timeoutMs) + HangGrace);

    // A failure may come from deep inside nested event loops: report and end at once.
    auto abandon = [&](const QString& error) {
        transcript.setError(error);
        print(transcript.render());
        std::fprintf(stderr, "quorbel-host: %s\n", environment.scrub(error.toStdString()).c_str());
        std::fflush(stderr);
        environment.removeNow();
        std::_Exit(scenarioexit::RunFailed);
    };
    player.onFailed = abandon;
    player.onFinished = [] { QCoreApplication::exit(scenarioexit::Done); };
    QTimer::singleShot(scenario.timeoutMs, &player, [&] {
        abandon(
            QString("timed out after %1 ms, %2").arg(scenario.timeoutMs).arg(player.waitingFor()));
    });

    player.begin([&] {
        const bool started =
            host->startAgent(scenario.progId, environment.commandLine(scenario.commandLine));
        transcript.setInitialize(started);
        if (DispatchPtr agent = host->agent())
            transcript.setCadPathFile(agent->get("CADPathCommandFile").toString());
    });
    const int code = QApplication::exec();

    DispatchPtr agent = host->agent();
    const bool terminated = agent && !agent->get("Context").hasObject();
    transcript.setAgentTerminated(terminated);
    transcript.setOpenAtEnd(monitor.openDialogs());
    print(transcript.render());

    // Leave nothing behind: end an agent the scenario left running, then free it.
    if (agent && !terminated)
        callAgentUnattended(*model, "Terminate");
    agent.reset();
    host.reset();
    SetInspectionReportFactory(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return code;
}

}  // namespace quorbel
