#include "server/AgentServer.h"

#include <QApplication>
#include <QDBusConnection>
#include <cstdio>

#include "agent/AgentClasses.h"
#include "agent/QuorbelClasses.h"
#include "automation/HostProgIds.h"
#include "bus/BusBridge.h"
#include "bus/BusProtocol.h"
#include "server/ServerLifetime.h"
#include "services/IgnoringErrors.h"

namespace quorbel {

namespace {

// A host that left the bus cannot call Terminate any more: the server does it for each agent
// the host had created, which also ends a wait for an instruction the host will never complete.
void terminateAgentsOf(const QString&, const std::vector<DispatchPtr>& created) {
    for (const DispatchPtr& agent : created) IgnoringErrors([&] { agent->call("Terminate"); });
}

}  // namespace

int RunAgentServer(const char* program, const std::function<void(bus::BusBridge&)>& publish) {
    // Only the session bus of the user who runs the server: never the system bus, never another
    // address.
    QDBusConnection connection = QDBusConnection::sessionBus();
    if (!connection.isConnected()) {
        std::fprintf(stderr, "%s: no session bus: %s\n", program,
                     qPrintable(connection.lastError().message()));
        return 1;
    }

    RegisterQuorbelClasses();
    bus::BusBridge bridge(connection);
    for (const char* progId : progid::HostClasses)
        bridge.registerRemoteClass(progId, bus::HostBusName);
    for (const AgentClass& c : agentClasses()) bridge.publishClass(c.progId);
    if (publish)
        publish(bridge);
    bridge.onPeerVanished = terminateAgentsOf;
    ServerLifetime lifetime(bridge);

    if (!connection.registerService(bus::ServerBusName)) {
        std::fprintf(stderr, "%s: cannot own %s: %s\n", program, bus::ServerBusName,
                     qPrintable(connection.lastError().message()));
        return 1;
    }
    return QApplication::exec();
}

}  // namespace quorbel
