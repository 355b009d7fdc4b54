#pragma once

#include <string>
#include <vector>

#include "agent/ConstructionAgent.h"

namespace quorbel {

struct AgentClass {
    std::string className;  // CircleAgent, ...
    std::string progId;     // Quorbel.CircleAgent, also what Name returns
    std::string formName;   // the construction dialog it opens
};

// The nine creatable classes, in the order the server publishes them.
const std::vector<AgentClass>& agentClasses();

// Their ProgIDs, in the same order.
std::vector<std::string> agentProgIds();

// Registers the nine ProgIDs with the process's class registry, each creating an agent that
// opens the dialog its form name is registered as.
void registerAgentClasses();

}  // namespace quorbel
