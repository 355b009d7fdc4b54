#pragma once

#include "Scenario.h"

namespace quorbel {

// The installation the demo and its tour run in: the help files the build compiled, the
// report's program information file, and a registry of its own unless QUORBEL_REGISTRY names
// one.
Scenario DemoSettings();

}  // namespace quorbel
