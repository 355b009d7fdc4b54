#pragma once

#include <memory>
#include <string>
#include <vector>

#include "automation/QuorbelExport.h"

namespace quorbel {

// The agents in quorbel-server on the user's session bus (docs/bus.md), for as long as this
// object lives: the nine agent ProgIDs are registered with this process's class registry as
// classes of the server, which bus activation starts at the first createObject; this process
// owns the host's bus name and serves the given classes of its own (created through its class
// registry) to the agents' dialogs. Objects passed to an agent (the host context) travel as
// references. Needs a Qt application; calls wait in a local event loop, serving the agent's
// calls back meanwhile.
class QUORBEL_EXPORT AgentsOnBus {
  public:
    explicit AgentsOnBus(const std::vector<std::string>& hostProgIds);
    ~AgentsOnBus();
    AgentsOnBus(const AgentsOnBus&) = delete;
    AgentsOnBus& operator=(const AgentsOnBus&) = delete;

    // False when there was no session bus or the host's bus name was taken; error() says why.
    bool isReady() const;
    std::string error() const;

  private:
    struct Private;
    std::unique_ptr<Private> d_;
};

}  // namespace quorbel
