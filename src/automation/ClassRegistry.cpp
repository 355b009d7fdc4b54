#include "automation/ClassRegistry.h"

#include "automation/AutomationError.h"
#include "automation/MemberTable.h"

namespace quorbel {

ClassRegistry& ClassRegistry::instance() {
    static ClassRegistry registry;
    return registry;
}

void ClassRegistry::registerClass(std::string_view progId, Factory factory) {
    factories_[foldMemberName(progId)] = std::move(factory);
}

void ClassRegistry::unregisterClass(std::string_view progId) {
    factories_.erase(foldMemberName(progId));
}

bool ClassRegistry::isRegistered(std::string_view progId) const {
    return factories_.count(foldMemberName(progId)) != 0;
}

DispatchPtr ClassRegistry::create(std::string_view progId) const {
    auto it = factories_.find(foldMemberName(progId));
    DispatchPtr obj = it == factories_.end() ? nullptr : it->second();
    if (!obj)
        throw AutomationError::standard(err::CannotCreateObject, std::string(progId));
    return obj;
}

DispatchPtr createObject(std::string_view progId) {
    return ClassRegistry::instance().create(progId);
}

}  // namespace quorbel
