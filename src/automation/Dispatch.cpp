#include "automation/Dispatch.h"

#include "automation/AutomationError.h"

namespace quorbel {

Variant Dispatch::invoke(std::string_view member, InvokeKind kind, std::span<Variant> args) {
    // An object not owned by a shared_ptr (a test's stack object) has nothing to pin.
    std::shared_ptr<Dispatch> keepAlive = weak_from_this().lock();
    return invokeMember(member, kind, args);
}

const Variant& argAt(std::span<Variant> args, size_t i) {
    static const Variant missing = Variant::missing();
    return i < args.size() ? args[i] : missing;
}

Variant& refArg(std::span<Variant> args, size_t i) {
    if (i >= args.size() || args[i].isMissing())
        throw AutomationError::standard(err::ArgumentNotOptional);
    return args[i];
}

DispatchPtr requireObject(const Variant& v) {
    DispatchPtr p = v.toObject();
    if (!p)
        throw AutomationError::standard(err::ObjectNotSet);
    return p;
}

}  // namespace quorbel
