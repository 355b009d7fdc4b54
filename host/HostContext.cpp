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
    for (const Variant& code : v.toArray()->toList()) out.push_back(code.toInt16());
    return out;
}

}  // namespace

const MemberTable<HostContext>& HostContext::table() {
    using K = InvokeKind;
    static const MemberTable<HostContext> t{
        {"Language", K::PropertyGet,
         [](HostContext& h, auto) { return h.model_->config.language; }},
        {"SessionProperty", K::PropertyGet,
         [](HostContext& h, auto a) { return h.sessionProperty(a); }},
        {"CommandPost", K::Method, [](HostContext& h, auto a) { return h.commandPost(a); }},
        {"AgentComplete", K::Method, [](HostContext& h, auto a) { return h.agentComplete(a); }},
        {"FeatureQuery", K::Method, [](HostContext& h, auto a) { return h.featureQuery(a); }},
        {"FeatureGetLast", K::Method, [](HostContext& h, auto a) { return h.featureGetLast(a); }},
        {"CommonDataProcess", K::PropertyGet,
         [](HostContext& h, auto) { return h.model_->config.commonDataProcess; }},
        {"CommonDataHandle", K::PropertyGet,
         [](HostContext& h, auto) { return h.model_->config.commonDataHandle; }},
        {"InstructionAccumulator", K::PropertyPut,
         [](HostContext& h, auto a) { return h.setInstructionAccumulator(a); }},
        {"InstructionAccumulator", K::PropertyGet,
         [](HostContext& h, auto) { return h.instructionAccumulator(); }},
        {"HostMlbVersion", K::PropertyGet,
         [](HostContext& h, auto) { return Variant(h.model_->config.hostMlbVersion); }},
        {"ProgramInformationFile", K::PropertyGet,
         [](HostContext& h, auto) { return Variant(h.model_->config.programInformationFile); }},
        {"UserKey", K::PropertyGet,
         [](HostContext& h, auto) { return Variant(h.model_->config.userKey); }},
    };
    return t;
}

Variant HostContext::invokeMember(std::string_view member, InvokeKind kind,
                                  std::span<Variant> args) {
    return invokeRecorded(model_, ObjectName, table(), *this, member, kind, args);
}

Variant HostContext::sessionProperty(std::span<Variant> args) {
    std::string name = foldMemberName(refArg(args, 0).toString());
    for (const auto& [key, value] : model_->config.sessionProperties)
        if (foldMemberName(key) == name)
            return value;
    return {};
}

// Executes the instruction at once; the agent hears of its completion as configured, and any
// host calls configured for this instruction are queued before a deferred completion.
Variant HostContext::commandPost(std::span<Variant> args) {
    HostModel& m = *model_;
    int index = postIndex();
    std::string text = refArg(args, 0).toString();
    bool ack = refArg(args, 1).toBool();
    bool errorCheck = refArg(args, 2).toBool();
    int32_t id = m.nextCommandId++;

    int16_t status = InstructionExecutor(m).run(text, index);
    m.posted.push_back({index, text, ack, errorCheck, id, status, m.statusReason,
                        status == hoststatus::Ok ? describeInstruction(m, text) : m.statusReason});

    for (const HostCallRule& rule : m.hostCallsAfter(text, index))
        callAgentLater(model_, rule.member, {}, rule.delayMs);
    if (ack) {
        Completion c = m.completionFor(text, index);
        if (c.timing == CompletionTiming::Immediate)
            callAgentUnattended(m, "CommandComplete", {Variant::i4(id)});
        else if (c.timing == CompletionTiming::Deferred)
            callAgentLater(model_, "CommandComplete", {Variant::i4(id)}, c.delayMs);
    }
    return Variant::i4(id);
}

// The position of the CommandPost being served: the ordinal of its record, which is the newest
// CommandPost record while its handler starts.
int HostContext::postIndex() const {
    for (auto it = model_->calls.rbegin(); it != model_->calls.rend(); ++it)
        if (it->direction == CallDirection::ToHost && it->object == ObjectName &&
            it->member == "CommandPost")
            return it->ordinal;
    return 0;
}

Variant HostContext::agentComplete(std::span<Variant> args) {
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
    return {};
}

Variant HostContext::featureQuery(std::span<Variant> args) {
    std::vector<std::pair<std::string, int16_t>> rows;
    for (const Feature* f : model_->featuresOfTypes(typeList(refArg(args, 0))))
        rows.emplace_back(f->name, f->type);
    refArg(args, 1) = VariantArray::featureTable(rows);
    return Variant::i2(static_cast<int16_t>(rows.size()));
}

Variant HostContext::featureGetLast(std::span<Variant> args) {
    std::vector<const Feature*> found = model_->featuresOfTypes(typeList(refArg(args, 0)));
    Variant& out = refArg(args, 1);
    if (found.empty())
        return Variant::vbool(false);
    out = VariantArray::fromList({found.front()->name, Variant::i2(found.front()->type)});
    return Variant::vbool(true);
}

Variant HostContext::setInstructionAccumulator(std::span<Variant> args) {
    if (args.empty())
        throw AutomationError::standard(err::ArgumentNotOptional, ObjectName);
    model_->accumulators.push_back(args.back().toArray()->toList());
    return {};
}

Variant HostContext::instructionAccumulator() const {
    if (model_->accumulators.empty())
        return {};
    return VariantArray::fromList(model_->accumulators.back());
}

}  // namespace quorbel
