#include "ContextServer.h"

#include "HostContext.h"
#include "RecordedDispatch.h"

namespace quorbel {

const MemberTable<ContextServer>& ContextServer::table() {
    static const MemberTable<ContextServer> t{
        {"GetContext", InvokeKind::Method,
         [](ContextServer& s, auto a) { return s.getContext(a); }},
    };
    return t;
}

Variant ContextServer::invokeMember(std::string_view member, InvokeKind kind,
                                    std::span<Variant> args) {
    return invokeRecorded(model_, ProgId, table(), *this, member, kind, args);
}

Variant ContextServer::getContext(std::span<Variant> args) {
    std::string name = foldMemberName(refArg(args, 0).toString());
    bool exists = (name == foldMemberName(OnlineContext) && model_->config.onlineContext) ||
                  (name == foldMemberName(OfflineContext) && model_->config.offlineContext);
    if (!exists)
        return Variant::nothing();
    return Variant(DispatchPtr(std::make_shared<HostContext>(model_)));
}

}  // namespace quorbel
