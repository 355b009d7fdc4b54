#pragma once

#include <QString>
#include <memory>

#include "DialogMonitor.h"
#include "HostModel.h"
#include "Scenario.h"
#include "ScenarioOperator.h"
#include "ScenarioStandIns.h"
#include "Transcript.h"
#include "automation/Dispatch.h"

namespace quorbel {

namespace bus {
class BusBridge;
}

// The operator's half of a scenario run over the bus (quorbel-host --bus), living in the agent
// server beside the dialogs: it watches them, plays the actions and records what it saw. The
// host's half records the calls and merges both into one transcript.
//
// Each event notes as its atCall the number of calls that have passed between the agent and
// the host so far, which the host turns into its own count of calls. Calls that belong to the
// run itself (this object's, and those to the host's half) are not counted.
//
// Members (called by the host's half): Start(scenario file, host half, program folder),
// Attach(agent) gives the agent's CAD path file, Render gives the transcript so far, WaitingFor
// what the run waits for, Finish the transcript with the dialogs open at the end.
class ScenarioSide : public Dispatch {
  public:
    static constexpr const char* ProgId = "Quorbel.ScenarioSide";

    explicit ScenarioSide(bus::BusBridge& bridge);
    ~ScenarioSide() override;

  protected:
    Variant invokeMember(std::string_view member, InvokeKind kind,
                         std::span<Variant> args) override;

  private:
    void start(const std::string& file, DispatchPtr host);
    void countCall(const QString& path, bool incoming);

    bus::BusBridge& bridge_;
    DispatchPtr host_;
    QString hostPath_;
    std::unique_ptr<Scenario> scenario_;
    std::shared_ptr<HostModel> counted_;    // only its size counts: calls passed so far
    std::shared_ptr<HostModel> hostCalls_;  // the host actions' way to the host's half
    DispatchPtr forwarder_;
    std::unique_ptr<Transcript> transcript_;
    std::unique_ptr<ScenarioStandIns> standIns_;
    std::unique_ptr<DialogMonitor> monitor_;
    std::unique_ptr<ScenarioOperator> player_;
};

// Publishes the scenario side's class on the bridge (quorbel-scenario-server does).
void publishScenarioSide(bus::BusBridge& bridge);

}  // namespace quorbel
