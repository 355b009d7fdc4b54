#include "automation/Dispatch.h"

#include "automation/AutomationError.h"

namespace quorbel {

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
