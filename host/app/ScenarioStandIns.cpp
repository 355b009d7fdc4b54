#include "ScenarioStandIns.h"

#include "AgentCallbacks.h"
#include "ReportStandIn.h"
#include "TranscriptHelpEngine.h"
#include "construct/ConstructionDialogs.h"

namespace quorbel {

namespace {

// When `whileOpen` names a member, the outcome gets a callback that calls that member on the
// agent. The model is held weakly, so once it is gone the callback does nothing.
ReportOutcome outcomeOf(const ScenarioReport& report, std::weak_ptr<HostModel> hostCalls) {
    ReportOutcome outcome = report.outcome;
    if (!report.whileOpen.empty())
        outcome.whileOpen = [hostCalls, member = report.whileOpen] {
            if (auto model = hostCalls.lock())
                callAgentUnattended(*model, member);
        };
    return outcome;
}

}  // namespace

ScenarioStandIns::ScenarioStandIns(const Scenario& scenario, Transcript& transcript,
                                   std::weak_ptr<HostModel> hostCalls)
    : help_(ClassRegistry::instance().replacePart<HelpEngine>(
          HelpEngine::PartName, std::make_shared<TranscriptHelpEngine>(transcript))) {
    // Without a report, only help is replaced.
    if (!scenario.report)
        return;
    ReportOutcome outcome = outcomeOf(*scenario.report, std::move(hostCalls));
    report_.emplace(ClassRegistry::instance().replaceClass(
        InspectionReportClass, [outcome, &transcript]() -> DispatchPtr {
            return std::make_shared<ReportStandIn>(outcome, transcript);
        }));
}

}  // namespace quorbel
