#include "AgentCallbacks.h"

#include <QTimer>

#include "automation/AutomationError.h"

namespace quorbel {

Variant callAgent(HostModel& model, std::string_view member, std::vector<Variant> args) {
    DispatchPtr agent = model.agent.lock();
    HostCall call;
    call.direction = CallDirection::ToAgent;
    call.object = "Agent";
    call.member = member;
    call.args = renderArguments(args);
    size_t index = model.recordCall(std::move(call));
    try {
        if (!agent)
            throw AutomationError(err::ObjectNotSet, "ReferenceHost", "The host has no agent");
        Variant result = agent->invoke(member, InvokeKind::Method, args);
        model.calls[index].result = renderVariant(result);
        return result;
    } catch (const AutomationError& e) {
        model.calls[index].error = e.number();
        throw;
    }
}

void callAgentUnattended(HostModel& model, std::string_view member, std::vector<Variant> args) {
    try {
        callAgent(model, member, std::move(args));
    } catch (const AutomationError&) {
        // Recorded by callAgent; there is no caller to hand it to.
    }
}

void callAgentLater(std::weak_ptr<HostModel> model, std::string member, std::vector<Variant> args,
                    int delayMs) {
    QTimer::singleShot(delayMs, [model = std::move(model), member = std::move(member),
                                 args = std::move(args)]() mutable {
        if (std::shared_ptr<HostModel> m = model.lock())
            callAgentUnattended(*m, member, std::move(args));
    });
}

}  // namespace quorbel
