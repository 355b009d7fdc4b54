/*
 * Serves a class on the bus: its one member, CreateInstance, makes a new object of the ProgID
 * through the class registry.
 */
#include "bus/ClassFactory.h"

#include "automation/AutomationError.h"
#include "automation/ClassRegistry.h"
#include "automation/MemberTable.h"

namespace quorbel::bus {

Variant ClassFactory::invokeMember(std::string_view member, InvokeKind kind,
                                   std::span<Variant> args) {
    // Names are compared after folding, so any case of "CreateInstance" matches; every kind but a
    // property put creates an object.
    if (foldMemberName(member) != foldMemberName("CreateInstance") ||
        kind == InvokeKind::PropertyPut)
        throw AutomationError::standard(err::MemberNotSupported, std::string(member));
    if (!args.empty())
        throw AutomationError::standard(err::WrongArgumentCount, std::string(member));
    return Variant(createObject(progId_));
}

}  // namespace quorbel::bus
