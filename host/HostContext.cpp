/*
 * Serves the host object an agent talks to, forwarding every incoming member call by name to
 * invokeRecorded together with the shared HostModel and a fixed member table. Value getters read
 * straight from the model's configuration. CommandPost runs an instruction through
 * InstructionExecutor at once, appends a PostedInstruction to the model, then schedules any
 * configured agent calls and the configured CommandComplete. The feature members filter the
 * model's feature list by type code. Each InstructionAccumulator assignment is appended to the
 * model, and reading it back returns the latest one.
 */
#include "HostContext.h"

#include "AgentCallbacks.h"
#include "InstructionExecutor.h"
#include "InstructionWords.h"
#include "RecordedDispatch.h"
#include "automation/AutomationError.h"
#include "automation/VariantArray.h"

namespace quorbel {

namespace {

// The allowed-type list: a one-dimensional array of type codes.
std::vector<int16_t> typeList(const Variant& v) {
    std::vector<int16_t> out;
    // Each element of the array is converted with toInt16. An empty array yields an empty list,
    // which matches no feature.
    for (const Variant& code : v.toArray()->toList()) out.push_back(code.toInt16());
    return out;
}

}  // namespace

const MemberTable<HostContext>& HostContext::table() {
    using H = HostContext;
    using M = MemberTable<H>;
    // Function-local static, so the table is built once on first use. InstructionAccumulator is
    // listed as both putter and getter, so assignment and read share one member name.
    static const M t{
        M::getter("Language", &H::language),
        M::getter("SessionProperty", &H::sessionProperty),
        M::method("CommandPost", &H::commandPost),
        M::method("AgentComplete", &H::agentComplete),
        M::method("FeatureQuery", &H::featureQuery),
        M::method("FeatureGetLast", &H::featureGetLast),
        M::getter("CommonDataProcess", &H::commonDataProcess),
        M::getter("CommonDataHandle", &H::commonDataHandle),
        M::putter("InstructionAccumulator", &H::setInstructionAccumulator),
        M::getter("InstructionAccumulator", &H::instructionAccumulator),
        M::getter("HostMlbVersion", &H::hostMlbVersion),
        M::getter("ProgramInformationFile", &H::programInformationFile),
        M::getter("UserKey", &H::userKey),
    };
    return t;
}

Variant HostContext::invokeMember(std::string_view member, InvokeKind kind,
                                  std::span<Variant> args) {
    return invokeRecorded(model_, ObjectName, table(), *this, member, kind, args);
}

Variant HostContext::sessionProperty(const std::string& property) const {
    // Both the asked and the configured names pass through foldMemberName, so matching follows
    // that folding. The first configured match wins, and no match gives an empty Variant.
    std::string name = foldMemberName(property);
    for (const auto& [key, value] : model_->config.sessionProperties)
        if (foldMemberName(key) == name)
            return value;
    return {};
}

// Executes the instruction at once; the agent hears of its completion as configured, and any
// host calls configured for this instruction are queued before a deferred completion.
int32_t HostContext::commandPost(const std::string& text, bool ack, bool errorCheck) {
    HostModel& m = *model_;
    // Must run inside the handler, because it finds this call's own record as the newest
    // CommandPost record.
    int index = postIndex();
    // Ids are handed out in sequence from the model's counter, which starts at 1.
    int32_t id = m.nextCommandId++;

    // The executor leaves its refusal text in m.statusReason, which the record below reads. For
    // that reason the record is built only after run returns.
    int16_t status = InstructionExecutor(m).run(text, index);
    m.posted.push_back(
        {.text = text,
         .reason = m.statusReason,
         .did = status == hoststatus::Ok ? describeInstruction(m, text) : m.statusReason,
         .index = index,
         .id = id,
         .status = status,
         .ack = ack,
         .errorCheck = errorCheck});

    for (const HostCallRule& rule : m.hostCallsAfter(text, index))
        callAgentLater(model_, rule.member, {}, rule.delayMs);
    // Without ack the agent gets no CommandComplete at all.
    if (ack) {
        Completion c = m.completionFor(text, index);
        // An immediate completion calls the agent before CommandPost has returned the id. A timing
        // that is neither Immediate nor Deferred sends nothing.
        if (c.timing == CompletionTiming::Immediate)
            callAgentUnattended(m, "CommandComplete", {Variant::i4(id)});
        else if (c.timing == CompletionTiming::Deferred)
            completeCommandLater(model_, id, c.delayMs);
    }
    return id;
}

// The position of the CommandPost being served: the ordinal of its record, which is the newest
// CommandPost record while its handler starts.
int HostContext::postIndex() const {
    // Scans newest to oldest and returns 0 when no CommandPost record exists, for instance when
    // this is reached without a recorded call.
    for (auto it = model_->calls.rbegin(); it != model_->calls.rend(); ++it)
        if (it->direction == CallDirection::ToHost && it->object == ObjectName &&
            it->member == "CommandPost")
            return it->ordinal;
    return 0;
}

void HostContext::agentComplete() {
    // QueuedTerminate schedules Terminate for later, while ImmediateTerminate calls the agent
    // before AgentComplete returns.
    switch (model_->config.agentComplete) {
        case AgentCompleteAnswer::QueuedTerminate:
            callAgentLater(model_, "Terminate", {});
            break;
        case AgentCompleteAnswer::ImmediateTerminate:
            callAgentUnattended(*model_, "Terminate");
            break;
        case AgentCompleteAnswer::None:
            break;
    }
}

int16_t HostContext::featureQuery(const Variant& types, Variant& table) {
    std::vector<std::pair<std::string, int16_t>> rows;
    // Rows keep the model's list order, newest feature first. The returned count is the row count
    // narrowed to int16_t.
    for (const Feature* f : model_->featuresOfTypes(typeList(types)))
        rows.emplace_back(f->name, f->type);
    table = VariantArray::featureTable(rows);
    return static_cast<int16_t>(rows.size());
}

bool HostContext::featureGetLast(const Variant& types, Variant& feature) {
    std::vector<const Feature*> found = model_->featuresOfTypes(typeList(types));
    // With no match it returns false and leaves the out argument untouched.
    if (found.empty())
        return false;
    // front() is the newest matching feature, because addFeature inserts at the front of the list.
    feature = VariantArray::fromList({found.front()->name, Variant::i2(found.front()->type)});
    return true;
}

void HostContext::setInstructionAccumulator(const Variant& accumulator) {
    // Assigning a missing value raises ArgumentNotOptional instead of recording anything.
    if (accumulator.isMissing())
        throw AutomationError::standard(err::ArgumentNotOptional, ObjectName);
    // Appended, not replaced, so every assignment stays in the record for later inspection.
    model_->accumulators.push_back(accumulator.toArray()->toList());
}

Variant HostContext::instructionAccumulator() const {
    // Before any assignment the read returns an empty Variant.
    if (model_->accumulators.empty())
        return {};
    return VariantArray::fromList(model_->accumulators.back());
}

}  // namespace quorbel
