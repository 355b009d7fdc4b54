#pragma once

// The object the host hands to the agent's Initialize (docs/members.md, The host context):
// it runs the instructions the agent posts on the part, completes each one, and hears when
// the agent's dialog has closed.
#include <functional>
#include <memory>

#include "HostObject.h"
#include "Part.h"

class HostContext : public HostObject {
  public:
    HostContext(std::shared_ptr<Part> part, std::string programFile);

    // The agent to complete instructions on; set before Initialize.
    void setAgent(const quorbel::DispatchPtr& agent) { agent_ = agent; }
    // Called (from the event loop) once the agent's dialog has closed.
    std::function<void()> onAgentComplete;

  private:
    quorbel::Variant commandPost(std::span<quorbel::Variant> args);
    quorbel::Variant featureQuery(std::span<quorbel::Variant> args);
    quorbel::Variant featureGetLast(std::span<quorbel::Variant> args);
    quorbel::Variant instructionAccumulator(std::span<quorbel::Variant> args);

    std::shared_ptr<Part> part_;
    std::string programFile_;
    std::weak_ptr<quorbel::Dispatch> agent_;
    int32_t nextId_ = 0;
};

// A line of the host's transcript on standard output.
void Say(const std::string& line);
