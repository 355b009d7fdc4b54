// quorbel-server: the nine agent classes on the user's session bus, started by bus activation
// when a host creates an agent, ended when the host has released its last agent.
#include <QApplication>

#include <cstdio>
#include <string>

#include "forms/DisplayCheck.h"
#include "forms/OffscreenNotices.h"
#include "server/AgentServer.h"

int main(int argc, char** argv) {
    // Started by the bus, the server has the bus's activation environment: say what is missing
    // there (the daemon logs standard error) rather than let Qt abort.
    if (const std::string missing = quorbel::MissingDisplay(argc, argv); !missing.empty()) {
        std::fprintf(stderr,
                     "quorbel-server: %s; run dbus-update-activation-environment DISPLAY "
                     "XAUTHORITY WAYLAND_DISPLAY in the desktop session\n",
                     missing.c_str());
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("quorbel-server");
    QApplication::setQuitOnLastWindowClosed(false);
    quorbel::QuietOffscreenNotices();
    return quorbel::RunAgentServer("quorbel-server");
}
