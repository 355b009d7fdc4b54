#pragma once

#include <memory>
#include <optional>

#include "HostModel.h"
#include "Scenario.h"
#include "Transcript.h"
#include "automation/ClassRegistry.h"

namespace quorbel {

// What a scenario run puts in the place of the server's own parts, beside the dialogs, while it
// lives: each help opening goes into the transcript, and the scenario's report (when it
// describes one) answers instead of the report dialog. Its host actions while open go to the
// agent through `hostCalls`.
class ScenarioStandIns {
  public:
    ScenarioStandIns(const Scenario& scenario, Transcript& transcript,
                     std::weak_ptr<HostModel> hostCalls);

  private:
    ClassRegistry::Replacement help_;
    std::optional<ClassRegistry::Replacement> report_;
};

}  // namespace quorbel
