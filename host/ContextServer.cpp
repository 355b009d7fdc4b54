/*
 * Answers GetContext calls: a name folded like member names is matched against the two context
 * names, and only a context enabled in the configuration comes back, as a new HostContext sharing
 * the host model.
 */
#include "ContextServer.h"

#include "HostContext.h"
#include "RecordedDispatch.h"

namespace quorbel {

const MemberTable<ContextServer>& ContextServer::table() {
    using M = MemberTable<ContextServer>;
    static const M t{
        M::method("GetContext", &ContextServer::getContext),
    };
    return t;
}

Variant ContextServer::invokeMember(std::string_view member, InvokeKind kind,
                                    std::span<Variant> args) {
    return invokeRecorded(model_, ProgId, table(), *this, member, kind, args);
}

Variant ContextServer::getContext(const std::string& contextName) {
    // Folding both sides makes the comparison ignore the caller's spelling of the name.
    std::string name = foldMemberName(contextName);
    bool exists = (name == foldMemberName(OnlineContext) && model_->config.onlineContext) ||
                  (name == foldMemberName(OfflineContext) && model_->config.offlineContext);
    // An unknown or disabled context answers Nothing, not an error.
    if (!exists)
        return Variant::nothing();
    return Variant(DispatchPtr(std::make_shared<HostContext>(model_)));
}

}  // namespace quorbel
