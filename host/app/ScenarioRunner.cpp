#include "ScenarioRunner.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "AgentCallbacks.h"
#include "DialogMonitor.h"
#include "ReferenceHost.h"
#include "ReportStandIn.h"
#include "ScenarioEnvironment.h"
#include "ScenarioOperator.h"
#include "agent/AgentClasses.h"
#include "agent/QuorbelClasses.h"
#include "automation/ClassRegistry.h"
#include "construct/SubDialogs.h"
#include "services/HelpEngine.h"

namespace quorbel {

namespace {

// The last resort when the event loop itself stops turning (a busy loop, a deadlock): after
// the scenario's time-out and a grace period the process ends with a message on stderr.
class HangGuard {
  public:
    explicit HangGuard(std::chrono::milliseconds after) {
        thread_ = std::thread([this, after] {
            std::unique_lock lock(mutex_);
            if (!wake_.wait_for(lock, after, [this] { return done_; })) {
                std::fprintf(stderr, "quorbel-host: the scenario hung; the event loop stopped\n");
                std::fflush(stderr);
                std::_Exit(scenarioexit::Hung);
            }
        });
    }
    ~HangGuard() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

  private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

constexpr auto HangGrace = std::chrono::seconds(10);

void print(const QByteArray& text) {
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    std::fflush(stdout);
}

QString knownAgents() {
    QStringList names;
    for (const AgentClass& c : agentClasses()) names.append(QString::fromStdString(c.progId));
    return names.join(", ");
}

// Writes each help opening into the transcript instead of showing a viewer.
class TranscriptHelpEngine : public HelpEngine {
  public:
    explicit TranscriptHelpEngine(Transcript& transcript) : transcript_(transcript) {}
    int32_t htmlHelp(void*, const std::string& helpFile, int32_t, int32_t contextId) override {
        return record(helpFile, contextId);
    }
    int32_t classicHelp(void*, const std::string& helpFile, const std::string&,
                        int32_t contextId) override {
        return record(helpFile, contextId);
    }

  private:
    int32_t record(const std::string& helpFile, int32_t contextId) {
        transcript_.addHelp(QFileInfo(QString::fromStdString(helpFile)).fileName().toStdString(),
                            contextId);
        return 1;
    }
    Transcript& transcript_;
};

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
    ScenarioEnvironment environment(scenario);
    HostConfig config = scenario.host;
    config.programInformationFile = environment.programInformationFile();
    auto model = std::make_shared<HostModel>(config);
    Transcript transcript(model, [&](std::string text) { return environment.scrub(text); });
    transcript.setProgramInformationFile(environment.programInformationFile());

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
