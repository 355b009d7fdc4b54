#include "BusScenarioRunner.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "AgentCallbacks.h"
#include "AgentServerProcess.h"
#include "HangGuard.h"
#include "ReferenceHost.h"
#include "ScenarioHostRun.h"
#include "ScenarioRunner.h"
#include "ScenarioSide.h"
#include "Transcript.h"
#include "agent/AgentClasses.h"
#include "automation/ClassRegistry.h"
#include "bus/BusHost.h"
#include "bus/BusProtocol.h"
#include "bus/RemoteObject.h"
#include "services/IgnoringErrors.h"
#include "services/modStringRes.h"

namespace quorbel {

namespace {

// The events the operator's side records, with its count of calls as atCall.
constexpr const char* ServerKeys[] = {"dialogs", "messages", "actions",  "inspections",
                                      "reports", "help",     "openAtEnd"};

// The host's half of the run, called by the operator's side.
class ScenarioHostHalf : public Dispatch {
  public:
    std::function<void()> startAgent;
    std::function<void(const std::string&)> callAgent;
    std::function<void()> finished;
    std::function<void(const QString&)> failed;

  protected:
    Variant invokeMember(std::string_view member, InvokeKind, std::span<Variant> args) override {
        if (member == "StartAgent")
            startAgent();
        else if (member == "CallAgent")
            callAgent(argAt(args, 0).toString());
        else if (member == "Finished")
            finished();
        else if (member == "Failed")
            failed(QString::fromStdString(argAt(args, 0).toString()));
        else
            throw AutomationError::standard(err::MemberNotSupported, std::string(member));
        return Variant();
    }
};

// Where each call that passed between the processes stands in the host's record, in order.
// The operator's side counts the same calls; its k-th event count becomes the number of
// records before the (k+1)-th such call: the host's own calls made meanwhile (its measuring
// agent) are counted as they are in one process.
class CallPlaces {
  public:
    // A call the host received is recorded as it runs: the records before it are all there are.
    void received(const HostModel& model) { places_.push_back(model.calls.size()); }
    // A call the host made to its agent was recorded just before it went; one the host made
    // without recording it (a look at the agent's state) has no record of its own.
    void made(const HostModel& model) {
        const size_t n = model.calls.size();
        if (n > 0 && model.calls[n - 1].direction == CallDirection::ToAgent && lastMade_ != n) {
            lastMade_ = n;
            places_.push_back(n - 1);
        } else {
            places_.push_back(n);
        }
    }
    int atCall(int counted, size_t total) const {
        return counted >= 0 && size_t(counted) < places_.size() ? int(places_[size_t(counted)])
                                                                : int(total);
    }

  private:
    std::vector<size_t> places_;
    size_t lastMade_ = 0;
};

QByteArray merge(const QByteArray& host, const QByteArray& server, const CallPlaces& places,
                 size_t total) {
    QJsonObject merged = QJsonDocument::fromJson(host).object();
    const QJsonObject side = QJsonDocument::fromJson(server).object();
    for (const char* key : ServerKeys) {
        if (!side.contains(key))
            continue;
        QJsonValue value = side.value(key);
        if (value.isArray()) {
            QJsonArray events = value.toArray();
            for (qsizetype i = 0; i < events.size(); ++i) {
                QJsonObject event = events[i].toObject();
                if (event.contains("atCall"))
                    event["atCall"] = places.atCall(event["atCall"].toInt(), total);
                events[i] = event.isEmpty() ? events[i] : QJsonValue(event);
            }
            value = events;
        }
        merged[key] = value;
    }
    return QJsonDocument(merged).toJson(QJsonDocument::Indented);
}

}  // namespace

int RunScenarioOverBus(const Scenario& scenario, const QString& file) {
    ScenarioHostRun run(scenario);
    Transcript& transcript = run.transcript;
    const std::shared_ptr<HostModel>& model = run.model;

    bus::BusHost busHost(QDBusConnection::sessionBus(), referenceHostProgIds(scenario.host),
                         agentProgIds());
    if (!busHost.isReady())
        throw ScenarioError("bus", busHost.error());
    // The server of this run works in the run's registry, headless, with the operator's side.
    const char* store = std::getenv("QUORBEL_REGISTRY");
    AgentServerProcess server("quorbel-scenario-server", {{"QUORBEL_REGISTRY", store ? store : ""},
                                                          {"QT_QPA_PLATFORM", "offscreen"}});
    server.start(QDBusConnection::sessionBus());
    busHost.bridge().registerRemoteClass(ScenarioSide::ProgId, bus::ServerBusName);
    auto host = std::make_unique<ReferenceHost>(model);
    run.requireAgentClass();

    auto half = std::make_shared<ScenarioHostHalf>();
    DispatchPtr side;
    QString sidePath;
    QMetaObject::Connection serverWatch;
    CallPlaces places;
    bus::BusBridge& bridge = busHost.bridge();
    // QUORBEL_BUS_HOST_CALL_DELAY_MS holds each call the host serves that long, as a loaded
    // machine might: the transcript must not change (the tests use it).
    const int hostCallDelayMs = qEnvironmentVariableIntValue("QUORBEL_BUS_HOST_CALL_DELAY_MS");
    bridge.onInvoke = [&, hostCallDelayMs](const QString& path, bool incoming) {
        if (incoming && hostCallDelayMs > 0)
            QThread::msleep(static_cast<unsigned long>(hostCallDelayMs));
        if (path.startsWith(bus::ClassesPath) ||
            path == (incoming ? bridge.pathOf(half.get()) : sidePath))
            return;
        if (incoming)
            places.received(*model);
        else
            places.made(*model);
    };

    auto serverTranscript = [&](const char* member) -> QByteArray {
        QByteArray text;
        IgnoringErrors([&] { text = QByteArray::fromStdString(side->call(member).toString()); });
        return QByteArray::fromStdString(run.environment.scrub(text.toStdString()));
    };
    auto abandon = [&](const QString& error) {
        run.abandon(error, [&] {
            return merge(transcript.render(), serverTranscript("Render"), places,
                         model->calls.size());
        });
    };
    half->startAgent = [&] {
        const bool started =
            host->startAgent(scenario.progId, run.environment.commandLine(scenario.commandLine));
        transcript.setInitialize(started);
        if (DispatchPtr agent = host->agent())
            transcript.setCadPathFile(side->call("Attach", agent).toString());
    };
    half->callAgent = [&](const std::string& member) { callAgentUnattended(*model, member); };
    half->finished = [] {
        QTimer::singleShot(0, [] { QCoreApplication::exit(scenarioexit::Done); });
    };
    half->failed = abandon;

    HangGuard hangGuard(std::chrono::milliseconds(scenario.timeoutMs) + HangGrace);
    try {
        side = createObject(ScenarioSide::ProgId);
    } catch (const AutomationError& e) {
        throw ScenarioError("bus", QString("the agent server did not start: %1")
                                       .arg(QString::fromStdString(e.description())));
    }
    if (auto* remote = dynamic_cast<bus::RemoteObject*>(side.get())) {
        sidePath = remote->path();
        // A server that dies ends the run at once, whatever the run waits for.
        serverWatch = QObject::connect(
            &bridge, &bus::BusBridge::peerVanished, &bridge,
            [&abandon, server = remote->service()](const QString& peer) {
                if (peer == server)
                    abandon(QString("the agent server (%1) left the bus").arg(peer));
            });
    }
    QTimer::singleShot(scenario.timeoutMs, [&] {
        QString waiting;
        IgnoringErrors(
            [&] { waiting = QString::fromStdString(side->call("WaitingFor").toString()); });
        abandon(QString("timed out after %1 ms, %2").arg(scenario.timeoutMs).arg(waiting));
    });
    try {
        side->call("Start", QFileInfo(file).absoluteFilePath().toStdString(), DispatchPtr(half),
                   GetProgramDirectory());
    } catch (const AutomationError& e) {
        abandon(QString("the agent server did not start the run: %1")
                    .arg(QString::fromStdString(e.description())));
    }
    const int code = QApplication::exec();
    QObject::disconnect(serverWatch);

    DispatchPtr agent = host->agent();
    const bool terminated = run.recordTerminated(agent);
    PrintTranscript(
        merge(transcript.render(), serverTranscript("Finish"), places, model->calls.size()));

    run.endAgent(agent, terminated);
    bridge.onInvoke = nullptr;
    agent.reset();
    host.reset();
    side.reset();
    return code;
}

}  // namespace quorbel
