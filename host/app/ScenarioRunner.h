#pragma once

#include "Scenario.h"

namespace quorbel {

// Exit codes of quorbel-host --scenario.
namespace scenarioexit {
constexpr int Done = 0;
constexpr int RunFailed = 1;    // an action could not be done, a dialog nobody answers, time out
constexpr int BadScenario = 2;  // the file cannot be read or does not describe a scenario
constexpr int Hung = 3;         // the event loop stopped turning; ended by the last watchdog
constexpr int SetUpFailed = 4;  // the temporary folder, its files or the registry store failed
}  // namespace scenarioexit

// Runs a scenario against the reference host and prints its transcript on standard output.
// Needs a QApplication. Returns the exit code; a failed run prints the transcript so far with
// the error and ends the process at once, since the failing action may be deep inside nested
// event loops. Throws ScenarioError when the scenario cannot be run, ScenarioSetupError when
// its surroundings cannot be set up.
int RunScenario(const Scenario& scenario);

}  // namespace quorbel
