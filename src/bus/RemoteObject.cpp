/*
 * Forwards each call on a proxy to the bridge it came from, and on destruction returns to that
 * bridge every reference it counted for its service and path.
 */
#include "bus/RemoteObject.h"

#include "bus/BusBridge.h"
#include "bus/VariantMarshal.h"

namespace quorbel::bus {

RemoteObject::RemoteObject(BusBridge* bridge, QString service, QString path, uint references)
    : bridge_(bridge),
      service_(std::move(service)),
      path_(std::move(path)),
      references_(references) {}

RemoteObject::~RemoteObject() {
    // Nothing is released once the bridge is gone, or when no reference was counted.
    if (bridge_ && references_ > 0)
        bridge_->release(service_, path_, references_);
}

Variant RemoteObject::invokeMember(std::string_view member, InvokeKind kind,
                                   std::span<Variant> args) {
    // A bridge destroyed since the proxy was made surfaces as the peer-gone automation error,
    // named after the service.
    if (!bridge_)
        throw peerGoneError(service_);
    return bridge_->call(service_, path_, member, kind, args);
}

}  // namespace quorbel::bus
