#pragma once

#include <QString>

#include "Scenario.h"

namespace quorbel {

// Runs a scenario with the host in this process and the agent in an agent server on the session
// bus (quorbel-host --bus --scenario). The run starts quorbel-scenario-server itself, with the
// run's registry store: the agent server with the scenario's operator side, which plays the
// actions beside the dialogs; this side records the calls and prints the merged transcript, the
// same as a run in one process gives. Exit codes as RunScenario's.
int RunScenarioOverBus(const Scenario& scenario, const QString& file);

}  // namespace quorbel
