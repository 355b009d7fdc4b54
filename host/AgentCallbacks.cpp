#include "AgentCallbacks.h"

#include <QCoreApplication>
#include <QTimer>

#include "automation/AutomationError.h"

namespace quorbel {

namespace {

Variant callAgentWith(HostModel& model, std::string_view member, std::span<Variant> args) {
    DispatchPtr agent = model.agent.lock();
    size_t index =
        model.recordCall(CallDirection::ToAgent, "Agent", member, InvokeKind::Method, args);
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

void callAgentUnattendedWith(HostModel& model, std::string_view member, std::span<Variant> args) {
    try {
        callAgentWith(model, member, args);
    } catch (const AutomationError&) {
        // Recorded by callAgent; there is no caller to hand it to.
    }
}

// Runs a call from the event loop after delayMs. Without a delay, straight into the event queue:
// a single-shot timer of 0 ms queues the same call with more work, and every deferred
// completion comes this way.
template <typename Call>
void runLater(int delayMs, Call&& call) {
    if (delayMs <= 0)
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::forward<Call>(call),
                                  Qt::QueuedConnection);
    else
        QTimer::singleShot(delayMs, std::forward<Call>(call));
}

}  // namespace

Variant callAgent(HostModel& model, std::string_view member, std::vector<Variant> args) {
    return callAgentWith(model, member, args);
}

void callAgentUnattended(HostModel& model, std::string_view member, std::vector<Variant> args) {
    callAgentUnattendedWith(model, member, args);
}

void callAgentLater(std::weak_ptr<HostModel> model, std::string member, std::vector<Variant> args,
                    int delayMs) {
    runLater(delayMs, [model = std::move(model), member = std::move(member),
                       args = std::move(args)]() mutable {
        if (std::shared_ptr<HostModel> m = model.lock())
            callAgentUnattendedWith(*m, member, args);
    });
}

void completeCommandLater(std::weak_ptr<HostModel> model, int32_t id, int delayMs) {
    runLater(delayMs, [model = std::move(model), id] {
        if (std::shared_ptr<HostModel> m = model.lock()) {
            Variant arg = Variant::i4(id);
            callAgentUnattendedWith(*m, "CommandComplete", std::span(&arg, 1));
        }
    });
}

}  // namespace quorbel
