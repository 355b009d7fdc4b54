/*
 * Makes this process the bus host in a fixed order: check the connection, create the bridge, serve
 * the host classes' factories, register the agent ProgIDs as classes on the server's name, then
 * claim the host's bus name. The destructor takes back the registrations and the name.
 */
#include "bus/BusHost.h"

#include <QDBusConnectionInterface>

#include "automation/ClassRegistry.h"
#include "bus/BusProtocol.h"

namespace quorbel::bus {

BusHost::BusHost(const QDBusConnection& connection, const std::vector<std::string>& hostProgIds,
                 const std::vector<std::string>& agentProgIds)
    : connection_(connection), agentProgIds_(agentProgIds) {
    // On a dead connection no bridge is created, so bridge() must not be called while isReady() is
    // false.
    if (!connection_.isConnected()) {
        error_ = "no session bus: " + connection_.lastError().message();
        return;
    }
    bridge_ = std::make_unique<BusBridge>(connection_);
    for (const std::string& progId : hostProgIds) bridge_->publishClass(progId);
    for (const std::string& progId : agentProgIds_)
        bridge_->registerRemoteClass(progId, ServerBusName);
    if (!connection_.registerService(HostBusName))
        error_ = QString("cannot own %1 (is another host running?)").arg(HostBusName);
}

BusHost::~BusHost() {
    for (const std::string& progId : agentProgIds_)
        ClassRegistry::instance().unregisterClass(progId);
    if (connection_.isConnected())
        connection_.unregisterService(HostBusName);
}

}  // namespace quorbel::bus
