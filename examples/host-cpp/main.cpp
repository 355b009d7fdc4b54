// quorbel-host-example: a small host of Quorbel's agents, built against the installed kit only
// (docs/kit.md). It creates an agent by its ProgID (the sphere agent unless --progid names
// another), in this process or, with --bus, in quorbel-server on the session bus, hands it a
// host context and lets the operator construct. It runs the instructions on a part of four
// probed points and fits a sphere through them ("BS INTERNAL"), so OK in the sphere dialog
// constructs the sphere, the inspection report names it, and the instruction list handed over
// is printed, one element a line.
//
// The report reads its layout below the user key Users\Operator: load the shipped defaults once
// with `quorbel-reg import <prefix>/share/quorbel/report-defaults.reg`.
#include <Quorbel.h>
#include <QApplication>
#include <QCommandLineParser>
#include <QTemporaryDir>
#include <QTimer>
#include <optional>

#include "HostClasses.h"
#include "HostContext.h"

namespace {

struct Options {
    bool overBus = false;
    std::string progId;
};

Options readOptions(const QApplication& app) {
    QCommandLineParser parser;
    parser.setApplicationDescription("A small host of Quorbel's agents.");
    parser.addHelpOption();
    QCommandLineOption bus("bus", "Create the agent in quorbel-server on the session bus.");
    QCommandLineOption progId("progid", "The agent to create (default Quorbel.SphereAgent).",
                              "PROGID", "Quorbel.SphereAgent");
    parser.addOptions({bus, progId});
    parser.process(app);
    return {parser.isSet(bus), parser.value(progId).toStdString()};
}

std::string describe(const quorbel::AutomationError& e) {
    return "error " + std::to_string(e.number()) + " (" + e.source() + "): " + e.description();
}

// The host's own graph library, beside this program.
void useOwnGraph() {
    quorbel::setGraphLibrary(
        (QCoreApplication::applicationDirPath() + "/libexamplegraph.so").toStdString());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const Options options = readOptions(app);
    QTemporaryDir folder;  // the program information file lives here, removed at the end

    auto part = std::make_shared<Part>();
    RegisterHostClasses(part);
    std::optional<quorbel::AgentsOnBus> bus;
    if (options.overBus) {
        bus.emplace(HostProgIds());
        if (!bus->isReady()) {
            Say("no bus: " + bus->error());
            return 1;
        }
    } else {
        quorbel::registerAgentsInProcess();
        useOwnGraph();
    }

    auto context =
        std::make_shared<HostContext>(part, folder.filePath("program.ini").toStdString());
    quorbel::DispatchPtr agent;
    int exitCode = 0;
    // The dialog has closed: end the agent, let it go, stop.
    context->onAgentComplete = [&] {
        try {
            agent->call("Terminate");
        } catch (const quorbel::AutomationError& e) {
            Say(describe(e));
            exitCode = 1;
        }
        agent.reset();
        app.quit();
    };
    QTimer::singleShot(0, [&] {
        try {
            agent = quorbel::createObject(options.progId);
            context->setAgent(agent);
            const bool started = agent->call("Initialize", context, "").toBool();
            Say(started ? "initialized True" : "initialized False");
            if (!started) {
                exitCode = 1;
                context->onAgentComplete();
            }
        } catch (const quorbel::AutomationError& e) {
            Say(describe(e));
            exitCode = 1;
            app.quit();
        }
    });
    app.exec();
    return exitCode;
}
