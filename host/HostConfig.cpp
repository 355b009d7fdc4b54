/*
 * Matches posted instructions against configured rules and converts the behaviour enumerations to
 * and from the names a scenario file uses, through two small tables searched in order.
 */
#include "HostConfig.h"

#include "automation/MemberTable.h"

namespace quorbel {

// The position is checked first; then the prefix, with case counting. An empty prefix always
// matches, and a text shorter than the prefix never does.
bool InstructionMatch::matches(std::string_view text, int postIndex) const {
    if (index >= 0 && index != postIndex)
        return false;
    return text.substr(0, prefix.size()) == prefix;
}

namespace {
constexpr std::pair<CompletionTiming, std::string_view> TimingNames[] = {
    {CompletionTiming::Immediate, "Immediate"},
    {CompletionTiming::Deferred, "Deferred"},
    {CompletionTiming::Never, "Never"},
};
constexpr std::pair<AgentCompleteAnswer, std::string_view> AnswerNames[] = {
    {AgentCompleteAnswer::QueuedTerminate, "QueuedTerminate"},
    {AgentCompleteAnswer::ImmediateTerminate, "ImmediateTerminate"},
    {AgentCompleteAnswer::None, "None"},
};

// A value missing from the table gives an empty name.
template <typename E, size_t N>
std::string_view nameOf(const std::pair<E, std::string_view> (&names)[N], E value) {
    for (const auto& [v, name] : names)
        if (v == value)
            return name;
    return {};
}

// Names compare after the same folding as member names, so the spelling's case does not matter; an
// unknown name gives nothing.
template <typename E, size_t N>
std::optional<E> valueOf(const std::pair<E, std::string_view> (&names)[N], std::string_view name) {
    for (const auto& [v, n] : names)
        if (foldMemberName(n) == foldMemberName(name))
            return v;
    return std::nullopt;
}
}  // namespace

std::string_view toString(CompletionTiming timing) {
    return nameOf(TimingNames, timing);
}

std::string_view toString(AgentCompleteAnswer answer) {
    return nameOf(AnswerNames, answer);
}

std::optional<CompletionTiming> completionTimingFromString(std::string_view name) {
    return valueOf(TimingNames, name);
}

std::optional<AgentCompleteAnswer> agentCompleteAnswerFromString(std::string_view name) {
    return valueOf(AnswerNames, name);
}

}  // namespace quorbel
