#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "HostModel.h"
#include "automation/AutomationError.h"
#include "automation/MemberTable.h"

namespace quorbel {

// Serves one incoming call of a host object: records it, raises a configured error, runs the
// member and records its result or error. The model and the object stay alive for the whole
// call, however the calls nested inside it end.
template <typename T>
Variant invokeRecorded(const std::shared_ptr<HostModel>& modelRef, std::string_view object,
                       const MemberTable<T>& table, T& self, std::string_view member,
                       InvokeKind kind, std::span<Variant> args) {
    std::shared_ptr<HostModel> model = modelRef;

    const auto* m = table.resolve(member, kind);
    size_t index = model->recordCall(CallDirection::ToHost, object,
                                     m ? std::string_view(m->name) : member, kind, args);
    try {
        model->raiseIfConfigured(object, model->calls[index].member, args,
                                 model->calls[index].ordinal);
        Variant result = table.invoke(self, m, member, args);
        if (kind != InvokeKind::PropertyPut)
            model->calls[index].result = renderVariant(result);
        return result;
    } catch (const AutomationError& e) {
        model->calls[index].error = e.number();
        throw;
    }
}

}  // namespace quorbel
