#pragma once

// The host's classes that the agents' dialogs create by ProgID (docs/members.md): the common
// data Tavrine.Tavrine, the feature library QUESSOR.QUESSOR and the context server
// Brennoch.Application. This host measures nothing: it has no measuring agent.
#include <memory>
#include <string>
#include <vector>

#include "Part.h"

// Their ProgIDs.
std::vector<std::string> HostProgIds();

// Registers them with the process's class registry, all showing the given part.
void RegisterHostClasses(const std::shared_ptr<Part>& part);
