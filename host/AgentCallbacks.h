#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "HostModel.h"

namespace quorbel {

// Calls a member of the host's agent now and records the call. Raises 91 when the host has no
// agent, and passes on any error the agent raises (after recording it).
Variant callAgent(HostModel& model, std::string_view member, std::vector<Variant> args = {});

// The same call made by the host on its own initiative (a completion, a Terminate): nobody
// waits for its outcome, so a failure stays in the call record only.
void callAgentUnattended(HostModel& model, std::string_view member, std::vector<Variant> args = {});

// Makes that unattended call later from the event loop, after delayMs. Calls queued with the
// same delay arrive in the order they were queued. Nothing happens once the model is gone.
void callAgentLater(std::weak_ptr<HostModel> model, std::string member, std::vector<Variant> args,
                    int delayMs = 0);

// The same for a command's completion, the call every instruction ends with: it carries only
// the identifier, so queueing it copies no text and no list.
void completeCommandLater(std::weak_ptr<HostModel> model, int32_t id, int delayMs = 0);

}  // namespace quorbel
