#pragma once

#include <QString>

#include "Scenario.h"

namespace quorbel {

// Runs a scenario with the host in this process and the agent in quorbel-server on the session
// bus (quorbel-host --bus --scenario). The server is started by bus activation with the run's
// registry store and the scenario's operator side switched on (QUORBEL_SCENARIO_SIDE), which
// plays the actions beside the dialogs; this side records the calls and prints the merged
// transcript, the same as a run in one process gives. Exit codes as RunScenario's.
int RunScenarioOverBus(const Scenario& scenario, const QString& file);

}  // namespace quorbel
