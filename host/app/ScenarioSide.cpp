#include "ScenarioSide.h"

#include "AgentCallbacks.h"
#include "ScenarioStandIns.h"
#include "automation/ClassRegistry.h"
#include "bus/BusBridge.h"
#include "bus/BusProtocol.h"
#include "bus/RemoteObject.h"
#include "services/IgnoringErrors.h"
#include "services/modStringRes.h"

namespace quorbel {

namespace {

// Stands in for the agent in the host actions' model: a host action becomes a call of the
// host's half, which makes it as the host (recorded there).
class HostActionForwarder : public Dispatch {
  public:
    explicit HostActionForwarder(DispatchPtr host) : host_(std::move(host)) {}

  protected:
    // The kind and arguments are dropped: only the member's name reaches the host's half.
    Variant invokeMember(std::string_view member, InvokeKind, std::span<Variant>) override {
        return host_->call("CallAgent", std::string(member));
    }

  private:
    DispatchPtr host_;
};

}  // namespace

ScenarioSide::ScenarioSide(bus::BusBridge& bridge) : bridge_(bridge) {}

ScenarioSide::~ScenarioSide() {
    // Cleared first, so the bridge cannot reach `countCall` once the members below are gone.
    bridge_.onInvoke = nullptr;
    // Freed before the program folder is cleared, in this order.
    standIns_.reset();
    SetProgramDirectory("");
}

Variant ScenarioSide::invokeMember(std::string_view member, InvokeKind, std::span<Variant> args) {
    // Start's arguments are read by position: 0 the scenario file, 1 the host's half, 2 the
    // program folder.
    if (member == "Start") {
        // The run's program folder (string tables, help files) is the host's, not the server's.
        SetProgramDirectory(argAt(args, 2).toString());
        start(argAt(args, 0).toString(), requireObject(argAt(args, 1)));
        return Variant();
    }
    if (member == "Attach")
        return requireObject(argAt(args, 0))->get("CADPathCommandFile");
    if (member == "WaitingFor")
        return Variant(player_ ? player_->waitingFor().toStdString() : std::string());
    if (member == "Render" || member == "Finish") {
        // Render and Finish need a transcript, so before Start they fail with InvalidCall.
        if (!transcript_)
            throw AutomationError::standard(err::InvalidCall, ProgId);
        if (member == "Finish")
            transcript_->setOpenAtEnd(monitor_->openDialogs());
        return Variant(transcript_->render().toStdString());
    }
    throw AutomationError::standard(err::MemberNotSupported, std::string(member));
}

void ScenarioSide::start(const std::string& file, DispatchPtr host) {
    scenario_ = std::make_unique<Scenario>(LoadScenario(QString::fromStdString(file)));
    UseScenarioLocale(*scenario_);  // the dialogs run here
    host_ = std::move(host);
    // `hostPath_` is set only when the host is a remote object; otherwise it stays empty.
    if (auto* remote = dynamic_cast<bus::RemoteObject*>(host_.get()))
        hostPath_ = remote->path();
    counted_ = std::make_shared<HostModel>();
    hostCalls_ = std::make_shared<HostModel>();
    forwarder_ = std::make_shared<HostActionForwarder>(host_);
    hostCalls_->agent = forwarder_;
    // The names given to the transcript are passed through unchanged.
    transcript_ = std::make_unique<Transcript>(counted_, [](std::string s) { return s; });
    // Help and the report open beside the dialogs: each opening goes into this side's transcript.
    standIns_ = std::make_unique<ScenarioStandIns>(*scenario_, *transcript_, hostCalls_);
    monitor_ = std::make_unique<DialogMonitor>(*transcript_);
    player_ = std::make_unique<ScenarioOperator>(*scenario_, *monitor_, *transcript_, hostCalls_);
    // While this process waits for a reply, actions are held back, so none runs inside that wait.
    player_->mayAct = [this] { return !bridge_.isAwaitingReply(); };
    player_->onFailed = [this](const QString& error) {
        // A failure while reporting is swallowed, so it does not throw out of the operator's
        // callback.
        IgnoringErrors([&] { host_->call("Failed", error.toStdString()); });
    };
    player_->onFinished = [this] { IgnoringErrors([&] { host_->call("Finished"); }); };
    bridge_.onInvoke = [this](const QString& path, bool incoming) { countCall(path, incoming); };
    player_->begin([this] {
        // If StartAgent throws, the error's description goes back to the host's half as Failed
        // instead of leaving this step.
        try {
            host_->call("StartAgent");
        } catch (const AutomationError& e) {
            IgnoringErrors([&] { host_->call("Failed", e.description()); });
        }
    });
}

void ScenarioSide::countCall(const QString& path, bool incoming) {
    // Class lookups are not calls between the agent and the host, so they are not counted.
    if (path.startsWith(bus::ClassesPath))
        return;
    // Incoming calls to this object and outgoing calls to the host's half belong to the run. For
    // example, a Render from the host is incoming on this object's path, and a CallAgent is
    // outgoing on `hostPath_`; neither is counted.
    if (incoming ? path == bridge_.pathOf(this) : path == hostPath_)
        return;
    // Only the count matters, so an empty entry is enough.
    counted_->calls.emplace_back();
}

void publishScenarioSide(bus::BusBridge& bridge) {
    // The factory keeps `bridge` by reference, so the bridge must outlive every ScenarioSide it
    // creates.
    ClassRegistry::instance().registerClass(ScenarioSide::ProgId, [&bridge]() -> DispatchPtr {
        return std::make_shared<ScenarioSide>(bridge);
    });
    bridge.publishClass(ScenarioSide::ProgId);
}

}  // namespace quorbel
