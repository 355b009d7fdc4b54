// quorbel-scenario-server: the agent server with the operator's side of a scenario run beside
// the dialogs. quorbel-host --bus --scenario starts it with the run's environment; the shipped
// quorbel-server carries nothing of the harness.
#include <QApplication>

#include "ScenarioSide.h"
#include "forms/OffscreenNotices.h"
#include "server/AgentServer.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("quorbel-scenario-server");
    QApplication::setQuitOnLastWindowClosed(false);
    quorbel::QuietOffscreenNotices();
    return quorbel::RunAgentServer("quorbel-scenario-server", quorbel::publishScenarioSide);
}
