/*
 * Implements the HostModel queries and its call record. Features are looked up in the list first
 * and then among fixed reference-frame pseudo-features. Calls are appended with an ordinal counted
 * per object and member. The rule lookups scan the configuration in order, and all except
 * hostCallsAfter stop at the first rule that matches.
 */
#include "HostModel.h"

#include <algorithm>

#include "automation/AutomationError.h"
#include "automation/MemberTable.h"

namespace quorbel {

namespace {

// The reference frame's pseudo-features, which instructions may name like listed features.
std::optional<Feature> referenceFrameFeature(std::string_view name) {
    struct Entry {
        const char* name;
        int16_t type;
        Vector3 direction;
    };
    // Each pseudo-feature has a fixed type code and direction and no other geometry.
    static const Entry entries[] = {
        {"DP", 1, {0, 0, 1}}, {"XA", 3, {1, 0, 0}}, {"YA", 3, {0, 1, 0}}, {"ZA", 3, {0, 0, 1}},
        {"XY", 2, {0, 0, 1}}, {"YZ", 2, {1, 0, 0}}, {"ZX", 2, {0, 1, 0}},
    };
    for (const Entry& e : entries) {
        // Exact comparison, unlike the folded matching used for call names.
        if (name == e.name) {
            Feature f;
            f.name = e.name;
            f.type = e.type;
            f.geometry.direction = e.direction;
            return f;
        }
    }
    return std::nullopt;
}

bool sameName(std::string_view a, std::string_view b) {
    return foldMemberName(a) == foldMemberName(b);
}

}  // namespace

// The working data is copied from the configuration, so later instructions never change config.
// The initialisers rely on config being declared before the members it seeds.
HostModel::HostModel(HostConfig cfg)
    : config(std::move(cfg)),
      features(config.features),
      report(config.reportTable),
      featureLibrary(config.featureLibrary),
      lastSequenceNumber(config.lastSequenceNumber) {}

void HostModel::reportChanged() {
    // With no stored report feature, for example while the feature is still pending, there is
    // nothing to copy.
    if (reportFeature.empty())
        return;
    for (Feature& f : features)
        if (f.name == reportFeature) {
            // Only the first feature with that name receives the copy.
            f.report = report;
            return;
        }
}

std::optional<Feature> HostModel::findFeature(std::string_view name) const {
    for (const Feature& f : features)
        if (f.name == name)
            return f;
    // A listed feature shadows a pseudo-feature of the same name.
    return referenceFrameFeature(name);
}

void HostModel::addFeature(Feature feature) {
    // Inserting at the front keeps the list newest first at the cost of shifting every element.
    features.insert(features.begin(), std::move(feature));
}

std::vector<const Feature*> HostModel::featuresOfTypes(const std::vector<int16_t>& types) const {
    std::vector<const Feature*> out;
    // Keeps list order. Repeated codes in types do not duplicate results.
    for (const Feature& f : features)
        if (std::find(types.begin(), types.end(), f.type) != types.end())
            out.push_back(&f);
    return out;
}

size_t HostModel::recordCall(CallDirection direction, std::string_view object,
                             std::string_view member, InvokeKind kind,
                             std::span<const Variant> args) {
    // Filled in place: a record is written for every call the host serves or makes.
    HostCall& call = calls.emplace_back();
    call.direction = direction;
    call.object = object;
    call.member = member;
    call.kind = kind;
    // Note that the reference above can dangle after a later emplace_back. Callers therefore get
    // the index, not the reference.
    call.args = renderArguments(args);
    // Post-increment: this call takes the count of earlier calls to the same object and member,
    // and the next call gets one more.
    call.ordinal = entryOf(entryOf(ordinals_, object), member)++;
    return calls.size() - 1;
}

void HostModel::raiseIfConfigured(std::string_view object, std::string_view member,
                                  std::span<const Variant> args, int ordinal) const {
    for (const RaiseRule& rule : config.raises) {
        // An empty rule object matches any object, but the member must always match.
        if (!rule.object.empty() && !sameName(rule.object, object))
            continue;
        if (!sameName(rule.member, member))
            continue;
        if (rule.instruction) {
            // Instruction rules test the first argument when it is a string, else an empty text.
            std::string text = !args.empty() && args[0].isString() ? args[0].toString() : "";
            if (!rule.instruction->matches(text, ordinal))
                continue;
        }
        // The first matching rule throws, so later rules are never checked.
        throw AutomationError(rule.number, std::string(object), rule.description);
    }
}

std::optional<int16_t> HostModel::configuredStatus(std::string_view text, int postIndex) const {
    for (const StatusRule& rule : config.statusRules)
        if (rule.when.matches(text, postIndex))
            return rule.status;
    return std::nullopt;
}

Completion HostModel::completionFor(std::string_view text, int postIndex) const {
    for (const CompletionRule& rule : config.completionRules)
        if (rule.when.matches(text, postIndex))
            return rule.completion;
    // With no matching rule the configuration's default completion applies.
    return config.completion;
}

std::vector<HostCallRule> HostModel::hostCallsAfter(std::string_view text, int postIndex) const {
    std::vector<HostCallRule> out;
    // Unlike the lookups above, every matching rule is kept, in configuration order.
    for (const HostCallRule& rule : config.hostCalls)
        if (rule.after.matches(text, postIndex))
            out.push_back(rule);
    return out;
}

PlannedMeasurement HostModel::takeMeasurement() {
    // Planned outcomes are used in order. Past the end the counter still advances, so it counts
    // every call, and a default outcome is returned.
    if (measurementsUsed < config.measurements.size())
        return config.measurements[measurementsUsed++];
    ++measurementsUsed;
    return {};
}

std::vector<std::string> HostModel::postedTexts() const {
    std::vector<std::string> out;
    for (const PostedInstruction& p : posted) out.push_back(p.text);
    return out;
}

std::vector<std::string> HostModel::accumulatorTexts(size_t assignment) const {
    std::vector<std::string> out;
    // at() throws std::out_of_range for an assignment index not yet recorded.
    for (const Variant& v : accumulators.at(assignment)) out.push_back(v.toString());
    return out;
}

std::vector<const HostCall*> HostModel::callsTo(std::string_view object,
                                                std::string_view member) const {
    std::vector<const HostCall*> out;
    for (const HostCall& c : calls)
        if (sameName(c.object, object) && sameName(c.member, member))
            out.push_back(&c);
    return out;
}

}  // namespace quorbel
