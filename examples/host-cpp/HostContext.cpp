/*
 * Implements the host context an agent talks to. It answers fixed session values and runs each
 * posted instruction on the Part at once. When asked, it acknowledges the instruction with a
 * CommandComplete call on the agent on a later event-loop turn. Feature queries return the part's
 * features filtered by type code, and InstructionAccumulator only logs what it is handed. The
 * completion and the dialog-close notice go through zero-delay timers, so both need a running Qt
 * event loop and neither reaches the agent inside its own call.
 */
#include "HostContext.h"

#include <QTimer>
#include <iostream>

using quorbel::Variant;
using quorbel::VariantArray;

namespace {

std::vector<int16_t> typesOf(const Variant& allowed) {
    std::vector<int16_t> types;
    // Reads the allowed type codes from an array argument, one int16 per element.
    for (const Variant& v : allowed.toArray()->toList()) types.push_back(v.toInt16());
    return types;
}

}  // namespace

void Say(const std::string& line) {
    // std::endl flushes, so each transcript line appears at once.
    std::cout << line << std::endl;
}

HostContext::HostContext(std::shared_ptr<Part> part, std::string programFile)
    : HostObject("HostContext"), part_(std::move(part)), programFile_(std::move(programFile)) {
    member("Language", [](auto) { return Variant::i4(1033); });
    member("SessionProperty", [](auto) { return Variant(false); });  // no touch, no large
    member("CommandPost", [this](auto args) { return commandPost(args); });
    member("AgentComplete", [this](auto) {
        // Not from inside this call: the agent is still in it.
        QTimer::singleShot(0, [this] { onAgentComplete(); });
        return Variant();
    });
    member("FeatureQuery", [this](auto args) { return featureQuery(args); });
    member("FeatureGetLast", [this](auto args) { return featureGetLast(args); });
    member("CommonDataProcess", [](auto) { return Variant::i4(4711); });
    member("CommonDataHandle", [](auto) { return Variant::i4(1); });
    member("HostMlbVersion", [](auto) { return Variant("1.0"); });  // names of 64 characters
    member("ProgramInformationFile", [this](auto) { return Variant(programFile_); });
    member("UserKey", [](auto) { return Variant("Users\\Operator"); });
    assignment("InstructionAccumulator",
               [this](auto args) { return instructionAccumulator(args); });
}

Variant HostContext::commandPost(std::span<Variant> args) {
    const std::string instruction = quorbel::argAt(args, 0).toString();
    const bool acknowledge = quorbel::argAt(args, 1).toBool();
    // Ids start at 1 and are taken before the instruction runs, so even a failing instruction gets
    // one.
    const int32_t id = ++nextId_;
    const int16_t status = part_->execute(instruction);
    Say("posted " + instruction + " S0=" + std::to_string(status));
    if (acknowledge) {
        // Completed as a call of its own, once this one has returned.
        QTimer::singleShot(0, [agent = agent_, id] {
            if (const quorbel::DispatchPtr a = agent.lock()) {
                try {
                    a->call("CommandComplete", Variant::i4(id));
                } catch (const quorbel::AutomationError& e) {
                    Say("error " + std::to_string(e.number()) + " " + e.description());
                }
            }
        });
    }
    return Variant::i4(id);
}

Variant HostContext::featureQuery(std::span<Variant> args) {
    std::vector<std::pair<std::string, int16_t>> table;
    for (const Feature* f : part_->featuresOf(typesOf(quorbel::argAt(args, 0))))
        table.emplace_back(f->name, f->type);
    // Writes the name and type table into by-reference argument 1 and returns its row count. Rows
    // follow the part's order, newest stored feature first.
    quorbel::refArg(args, 1) = Variant(VariantArray::featureTable(table));
    return Variant::i2(int16_t(table.size()));
}

Variant HostContext::featureGetLast(std::span<Variant> args) {
    const auto found = part_->featuresOf(typesOf(quorbel::argAt(args, 0)));
    if (found.empty())
        return Variant(false);
    quorbel::refArg(args, 1) = Variant(
        VariantArray::fromList({Variant(found.front()->name), Variant(found.front()->type)}));
    return Variant(true);
}

Variant HostContext::instructionAccumulator(std::span<Variant> args) {
    // An assignment's value is its last argument, and only an array is accepted.
    if (args.empty() || !args.back().isArray())
        fail(quorbel::err::TypeMismatch, "Type mismatch");
    const std::vector<Variant> list = args.back().toArray()->toList();
    Say("handed over " + std::to_string(list.size()) + " elements");
    for (const Variant& element : list) Say("element " + element.toString());
    return Variant();
}
