#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "HostContext.h"
#include "HostModel.h"
#include "automation/Dispatch.h"

namespace quorbel {

// Registers the host's creatable objects for one model in the class registry: the common data
// "Tavrine.Tavrine", the feature library "QUESSOR.QUESSOR", the context server
// "Brennoch.Application" and the measuring agent under each of the configured ProgIDs. A later
// call for another model replaces them; once the model is gone, creating them raises 429.
void registerReferenceHost(const std::shared_ptr<HostModel>& model);
void unregisterReferenceHost(const HostConfig& config);

// The ProgIDs of those objects: what a host process offers the agents over the bus.
std::vector<std::string> referenceHostProgIds(const HostConfig& config);

// The host side of one agent: it registers its model's objects, creates the agent by ProgID,
// initialises it with its host context and keeps it, so that the host's callbacks
// (CommandComplete, Terminate after AgentComplete, configured calls during a wait) reach it.
class ReferenceHost {
  public:
    explicit ReferenceHost(std::shared_ptr<HostModel> model = std::make_shared<HostModel>());
    ~ReferenceHost();
    ReferenceHost(const ReferenceHost&) = delete;
    ReferenceHost& operator=(const ReferenceHost&) = delete;

    // Creates the agent (errors of the class registry propagate: 429 for an unknown ProgID) and
    // returns the result of its Initialize(hostContext, cmdLine).
    bool startAgent(std::string_view progId, std::string_view cmdLine);

    // Calls a member of the agent now, as the host would (Terminate, ShowSelf ...), recorded.
    Variant callAgent(std::string_view member, std::vector<Variant> args = {});

    // Drops the host's reference to its agent; the agent lives on while others hold it.
    void releaseAgent();

    const std::shared_ptr<HostModel>& model() const { return model_; }
    const std::shared_ptr<HostContext>& context() const { return context_; }
    const DispatchPtr& agent() const { return agent_; }

  private:
    std::shared_ptr<HostModel> model_;
    std::shared_ptr<HostContext> context_;
    DispatchPtr agent_;
};

}  // namespace quorbel
