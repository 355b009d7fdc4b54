/*
 * Sets up the host side of one run and ends it. The members are initialised in their declaration
 * order: the scenario reference first, so the locale is in place before anything else; then the
 * environment; then the model, which needs the environment's program information file; then the
 * transcript, which scrubs text through the environment. abandon is the exit path for failures
 * deep in nested event loops. recordTerminated and endAgent settle the agent at the end of a run.
 */
#include "ScenarioHostRun.h"

#include <cstdio>
#include <cstdlib>

#include "AgentCallbacks.h"
#include "ScenarioRunner.h"
#include "agent/AgentClasses.h"
#include "automation/ClassRegistry.h"
#include "services/IgnoringErrors.h"

namespace quorbel {

namespace {

QString knownAgents() {
    QStringList names;
    for (const AgentClass& c : agentClasses()) names.append(QString::fromStdString(c.progId));
    return names.join(", ");
}

std::shared_ptr<HostModel> hostModel(const Scenario& scenario,
                                     const ScenarioEnvironment& environment) {
    HostConfig config = scenario.host;
    config.programInformationFile = environment.programInformationFile();
    return std::make_shared<HostModel>(config);
}

// Wraps UseScenarioLocale so it can run inside the member initialiser list, before the environment
// is built.
const Scenario& inLocale(const Scenario& scenario) {
    UseScenarioLocale(scenario);
    return scenario;
}

}  // namespace

ScenarioHostRun::ScenarioHostRun(const Scenario& scenario)
    : scenario(inLocale(scenario)),
      environment(scenario),
      model(hostModel(scenario, environment)),
      transcript(model, [this](std::string text) { return environment.scrub(text); }) {
    transcript.setProgramInformationFile(environment.programInformationFile());
    // The transcript starts with the registry values as the environment left them.
    transcript.recordHostState(environment.registryValues());
}

void ScenarioHostRun::requireAgentClass() const {
    if (!ClassRegistry::instance().isRegistered(scenario.progId))
        throw ScenarioError("agent.progId",
                            QString("no agent class is registered as '%1' (the agents are %2)")
                                .arg(QString::fromStdString(scenario.progId), knownAgents()));
}

void ScenarioHostRun::abandon(const QString& error, const std::function<QByteArray()>& render) {
    transcript.setError(error);
    // The environment is removed by hand, because std::_Exit skips every destructor; the process
    // exits with RunFailed.
    PrintTranscript(render());
    std::fprintf(stderr, "quorbel-host: %s\n", environment.scrub(error.toStdString()).c_str());
    std::fflush(stderr);
    environment.removeNow();
    std::_Exit(scenarioexit::RunFailed);
}

bool ScenarioHostRun::recordTerminated(const DispatchPtr& agent) {
    bool terminated = false;
    // terminated stays false for a null agent, and unless the lambda finishes and finds that
    // "Context" no longer holds an object.
    IgnoringErrors([&] { terminated = agent && !agent->get("Context").hasObject(); });
    transcript.setAgentTerminated(terminated);
    return terminated;
}

void ScenarioHostRun::endAgent(const DispatchPtr& agent, bool terminated) {
    if (agent && !terminated)
        callAgentUnattended(*model, "Terminate");
}

void PrintTranscript(const QByteArray& text) {
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    // The flush matters because abandon ends the process with std::_Exit, which does not flush
    // stdio.
    std::fflush(stdout);
}

}  // namespace quorbel
