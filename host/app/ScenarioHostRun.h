#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

#include "HostModel.h"
#include "Scenario.h"
#include "ScenarioEnvironment.h"
#include "Transcript.h"
#include "automation/Dispatch.h"

namespace quorbel {

// The host's side of one scenario run, as the in-process and the bus runner both set it up: the
// run's locale, its private world, the reference host's model and the transcript of it.
class ScenarioHostRun {
  public:
    explicit ScenarioHostRun(const Scenario& scenario);

    // Throws ScenarioError unless the scenario's agent class is registered.
    void requireAgentClass() const;
    // Records the error, prints the transcript `render` gives and ends the process at once: a
    // failure may come from deep inside nested event loops.
    [[noreturn]] void abandon(const QString& error, const std::function<QByteArray()>& render);
    // Records whether the host terminated the agent, and returns it.
    bool recordTerminated(const DispatchPtr& agent);
    // Ends an agent the scenario left running.
    void endAgent(const DispatchPtr& agent, bool terminated);

    const Scenario& scenario;
    ScenarioEnvironment environment;
    std::shared_ptr<HostModel> model;
    Transcript transcript;
};

// Writes a transcript to standard output.
void PrintTranscript(const QByteArray& text);

}  // namespace quorbel
