#pragma once

// The kit for hosts (docs/kit.md): everything a host program includes to create Quorbel's
// agents by ProgID and to serve them its own objects, in its own process or over the bus.
//
// A host implements its objects (the host context, Tavrine.Tavrine, QUESSOR.QUESSOR,
// Brennoch.Application, a measuring agent) as Dispatch classes, registers the creatable ones
// with ClassRegistry::instance().registerClass, makes the agents reachable (AgentsInProcess.h
// or AgentsOnBus.h), creates an agent with createObject and calls it by member name
// (docs/members.md). It runs a Qt application: the agents' dialogs and waits need its event
// loop.

#include "automation/AutomationError.h"
#include "automation/ClassRegistry.h"
#include "automation/Dispatch.h"
#include "automation/Variant.h"
#include "automation/VariantArray.h"
#include "kit/AgentsInProcess.h"
#include "kit/AgentsOnBus.h"
