// quorbel-server: the nine agent classes on the user's session bus, started by bus activation
// when a host creates an agent, ended when the host has released its last agent.
#include <QApplication>
#include <QDBusConnection>
#include <cstdio>
#include <cstdlib>

#include "ScenarioSide.h"
#include "agent/AgentClasses.h"
#include "agent/QuorbelClasses.h"
#include "bus/BusBridge.h"
#include "bus/BusProtocol.h"
#include "forms/DisplayCheck.h"
#include "forms/OffscreenNotices.h"
#include "server/ServerLifetime.h"
#include "services/IgnoringErrors.h"

using namespace quorbel;

namespace {

// A host that left the bus cannot call Terminate any more: the server does it for each agent
// the host had created, which also ends a wait for an instruction the host will never complete.
void terminateAgentsOf(const QString&, const std::vector<DispatchPtr>& created) {
    for (const DispatchPtr& agent : created) IgnoringErrors([&] { agent->call("Terminate"); });
}

}  // namespace

int main(int argc, char** argv) {
    // Started by the bus, the server has the bus's activation environment: say what is missing
    // there (the daemon logs standard error) rather than let Qt abort.
    if (const std::string missing = MissingDisplay(argc, argv); !missing.empty()) {
        std::fprintf(stderr,
                     "quorbel-server: %s; run dbus-update-activation-environment DISPLAY "
                     "XAUTHORITY WAYLAND_DISPLAY in the desktop session\n",
                     missing.c_str());
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("quorbel-server");
    QApplication::setQuitOnLastWindowClosed(false);
    QuietOffscreenNotices();

    // Only the session bus of the user who runs the server: never the system bus, never another
    // address.
    QDBusConnection connection = QDBusConnection::sessionBus();
    if (!connection.isConnected()) {
        std::fprintf(stderr, "quorbel-server: no session bus: %s\n",
                     qPrintable(connection.lastError().message()));
        return 1;
    }

    RegisterQuorbelClasses();
    bus::BusBridge bridge(connection);
    for (const char* progId : bus::HostProgIds)
        bridge.registerRemoteClass(progId, bus::HostBusName);
    for (const AgentClass& c : agentClasses()) bridge.publishClass(c.progId);
    // quorbel-host --bus --scenario asks for the scenario's operator side beside the dialogs.
    if (qEnvironmentVariable("QUORBEL_SCENARIO_SIDE") == QLatin1String("1"))
        publishScenarioSide(bridge);
    bridge.onPeerVanished = terminateAgentsOf;
    ServerLifetime lifetime(bridge);

    if (!connection.registerService(bus::ServerBusName)) {
        std::fprintf(stderr, "quorbel-server: cannot own %s: %s\n", bus::ServerBusName,
                     qPrintable(connection.lastError().message()));
        return 1;
    }
    return QApplication::exec();
}
