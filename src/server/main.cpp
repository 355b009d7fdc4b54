// quorbel-server: the nine agent classes on the user's session bus, started by bus activation
// when a host creates an agent, ended when the host has released its last agent.
#include <QApplication>

#include "forms/OffscreenNotices.h"
#include "server/AgentServer.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("quorbel-server");
    QApplication::setQuitOnLastWindowClosed(false);
    quorbel::QuietOffscreenNotices();
    return quorbel::RunAgentServer("quorbel-server");
}
