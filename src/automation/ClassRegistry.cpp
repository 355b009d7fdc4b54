/*
 * Keeps one slot per case-folded name, holding an optional registered factory and a stack of
 * replacements. make picks the newest replacement, or else the registered factory, and uses it
 * only when the requested interface type matches the type the entry was stored with. A Replacement
 * handle removes its own entry by id when it is destroyed. A slot is erased once it holds neither
 * a registered factory nor a replacement.
 */
#include "automation/ClassRegistry.h"

#include <algorithm>

#include "automation/AutomationError.h"
#include "automation/MemberTable.h"

namespace quorbel {

ClassRegistry& ClassRegistry::instance() {
    static ClassRegistry registry;
    return registry;
}

void ClassRegistry::registerClass(std::string_view progId, Factory factory) {
    registerPart<Dispatch>(progId, std::move(factory));
}

void ClassRegistry::unregisterClass(std::string_view progId) {
    auto it = slots_.find(foldMemberName(progId));
    if (it == slots_.end())
        return;
    it->second.registered.reset();
    if (it->second.replacements.empty())
        slots_.erase(it);
}

bool ClassRegistry::isRegistered(std::string_view progId) const {
    // A slot exists only while it holds a registered factory or a replacement, so finding the slot
    // answers the question.
    return slots_.count(foldMemberName(progId)) != 0;
}

DispatchPtr ClassRegistry::create(std::string_view progId) const {
    return createPart<Dispatch>(progId);
}

void ClassRegistry::setRegistered(std::string_view name, Entry entry) {
    slots_[foldMemberName(name)].registered = std::move(entry);
}

std::shared_ptr<void> ClassRegistry::make(std::string_view name, std::type_index type) const {
    auto it = slots_.find(foldMemberName(name));
    const Entry* entry = nullptr;
    if (it != slots_.end())
        entry = it->second.replacements.empty()
                    ? (it->second.registered ? &*it->second.registered : nullptr)
                    : &it->second.replacements.back();
    // A copy, so that a factory may register or replace while it runs.
    auto factory = entry && entry->type == type ? entry->make : nullptr;
    std::shared_ptr<void> object = factory ? factory() : nullptr;
    // An unknown name, a part requested as a different interface, and a factory that returns null
    // all end here as 429.
    if (!object)
        throw AutomationError::standard(err::CannotCreateObject, std::string(name));
    return object;
}

ClassRegistry::Replacement ClassRegistry::replaceClass(std::string_view name, Factory factory) {
    return Replacement(std::string(name), addReplacement(name, erase(std::move(factory))));
}

uint64_t ClassRegistry::addReplacement(std::string_view name, Entry entry) {
    // Ids start at 1, so 0 can mark a Replacement that has been moved from.
    const uint64_t id = nextId_++;
    entry.id = id;
    slots_[foldMemberName(name)].replacements.push_back(std::move(entry));
    return id;
}

void ClassRegistry::removeReplacement(const std::string& name, uint64_t id) {
    auto it = slots_.find(foldMemberName(name));
    if (it == slots_.end())
        return;
    std::erase_if(it->second.replacements, [id](const Entry& e) { return e.id == id; });
    if (!it->second.registered && it->second.replacements.empty())
        slots_.erase(it);
}

std::vector<std::string> ClassRegistry::replacedNames() const {
    std::vector<std::string> names;
    for (const auto& [name, slot] : slots_)
        if (!slot.replacements.empty())
            names.push_back(name);
    return names;
}

void ClassRegistry::dropReplacements() {
    for (auto it = slots_.begin(); it != slots_.end();) {
        it->second.replacements.clear();
        // Slots that hold a registered factory stay; slots that held only replacements are
        // removed.
        it = it->second.registered ? std::next(it) : slots_.erase(it);
    }
}

ClassRegistry::Replacement::Replacement(Replacement&& other) noexcept
    : name_(std::move(other.name_)), id_(other.id_) {
    // The moved-from handle is left with id 0, so its destructor removes nothing.
    other.id_ = 0;
}

ClassRegistry::Replacement::~Replacement() {
    if (id_ != 0)
        ClassRegistry::instance().removeReplacement(name_, id_);
}

DispatchPtr createObject(std::string_view progId) {
    return ClassRegistry::instance().create(progId);
}

}  // namespace quorbel
