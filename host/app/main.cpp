// quorbel-host: the reference host as a program.
//   quorbel-host                    the demo: nine constructions on a sample part
//   quorbel-host --scenario FILE    runs a scenario headless and prints its transcript
//   quorbel-host --tour FOLDER      runs the demo by itself and writes what it did to FOLDER
//   --bus                           the agents in quorbel-server on the session bus
#include <QApplication>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "AgentServerProcess.h"
#include "BusScenarioRunner.h"
#include "DemoSettings.h"
#include "DemoTour.h"
#include "DemoWindow.h"
#include "ReferenceHost.h"
#include "Scenario.h"
#include "ScenarioEnvironment.h"
#include "ScenarioRunner.h"
#include "agent/AgentClasses.h"
#include "agent/QuorbelClasses.h"
#include "bus/BusHost.h"
#include "forms/DisplayCheck.h"
#include "forms/OffscreenNotices.h"

using namespace quorbel;

namespace {

// The scenario option, read before QApplication exists: the platform must be chosen first.
const char* scenarioArgument(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--scenario" || arg == "-s")
            return i + 1 < argc ? argv[i + 1] : "";
        if (arg.rfind("--scenario=", 0) == 0)
            return argv[i] + 11;
    }
    return nullptr;
}

int runScenario(const QString& file, bool overBus) {
    try {
        Scenario scenario = LoadScenario(file);
        return overBus ? RunScenarioOverBus(scenario, file) : RunScenario(scenario);
    } catch (const ScenarioSetupError& e) {
        std::fprintf(stderr, "quorbel-host: %s: %s\n", qPrintable(file), e.what());
        return scenarioexit::SetUpFailed;
    } catch (const ScenarioError& e) {
        std::fprintf(stderr, "quorbel-host: %s: %s\n", qPrintable(file), e.what());
        return scenarioexit::BadScenario;
    }
}

// Headless by default, like a scenario: the tour is for machines without a display.
bool tourRequested(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--tour", 0) == 0)
            return true;
    return false;
}

// Over the bus the agents live in quorbel-server: the host serves its own classes there. With a
// registry store of its own the demo starts the server itself with that store; otherwise the bus
// starts it.
std::unique_ptr<bus::BusHost> serveOnBus(std::unique_ptr<AgentServerProcess>& server) {
    auto busHost = std::make_unique<bus::BusHost>(
        QDBusConnection::sessionBus(), referenceHostProgIds(HostConfig{}), agentProgIds());
    if (!busHost->isReady())
        throw ScenarioError("bus", busHost->error());
    if (const char* store = std::getenv("QUORBEL_REGISTRY")) {
        server = std::make_unique<AgentServerProcess>(
            "quorbel-server", std::map<QString, QString>{{"QUORBEL_REGISTRY", store}});
        server->start(QDBusConnection::sessionBus());
    }
    return busHost;
}

int runDemo(const QString& tourFolder, bool overBus) {
    const Scenario settings = DemoSettings();
    ScenarioEnvironment environment(settings);
    if (settings.registryStore && environment.provideReportDefaults())
        std::fprintf(stderr, "quorbel-host: the report defaults were added to %s\n",
                     settings.registryStore->c_str());
    std::unique_ptr<bus::BusHost> busHost;
    // Destroyed before the host: it waits for the host's releases to end the server.
    std::unique_ptr<AgentServerProcess> server;
    if (overBus)
        busHost = serveOnBus(server);
    else
        RegisterQuorbelClasses();
    if (!tourFolder.isEmpty())
        return RunDemoTour(tourFolder, environment.programInformationFile());
    DemoWindow window({}, environment.programInformationFile());
    window.show();
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    const bool scenarioMode = scenarioArgument(argc, argv) != nullptr;
    if ((scenarioMode || tourRequested(argc, argv)) && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Without a display only the options are read, so that --help and wrong use are answered
    // anywhere; a run then ends with the reason instead of Qt's abort.
    const std::string missingDisplay = MissingDisplay(argc, argv);
    const std::unique_ptr<QCoreApplication> app =
        missingDisplay.empty() ? std::make_unique<QApplication>(argc, argv)
                               : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName("quorbel-host");

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "The Quorbel reference host. Without options it shows the demo: the nine constructions "
        "on a sample part. With --scenario it runs a scenario file headless and prints its "
        "transcript as JSON (see docs/scenarios.md); with --tour it plays the demo by itself, "
        "headless.");
    parser.addHelpOption();
    QCommandLineOption scenario({"s", "scenario"},
                                "Run the scenario FILE and print its transcript.", "FILE");
    parser.addOption(scenario);
    QCommandLineOption tour("tour",
                            "Run the demo by itself and write its transcript and pictures of "
                            "its dialogs to FOLDER.",
                            "FOLDER");
    parser.addOption(tour);
    QCommandLineOption overBus("bus",
                               "Run the agents in quorbel-server on the session bus (started by "
                               "bus activation) instead of in this process.");
    parser.addOption(overBus);
    parser.process(*app);
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "quorbel-host: unexpected argument %s (see --help)\n",
                     qPrintable(parser.positionalArguments().first()));
        return scenarioexit::BadScenario;
    }
    // The tour drives the construction dialogs in this process; over the bus they live in
    // quorbel-server, where it cannot reach them.
    if (parser.isSet(tour) && parser.isSet(overBus)) {
        std::fprintf(stderr,
                     "quorbel-host: --tour cannot run with --bus: the tour drives the dialogs in "
                     "this process, and over the bus they open in quorbel-server\n");
        return scenarioexit::BadScenario;
    }
    if (!missingDisplay.empty()) {
        std::fprintf(stderr, "quorbel-host: %s (--tour and --scenario run without one)\n",
                     missingDisplay.c_str());
        return 1;
    }
    // A raise() notice of the offscreen platform means nothing to a scenario's reader.
    QuietOffscreenNotices();
    if (parser.isSet(scenario))
        return runScenario(parser.value(scenario), parser.isSet(overBus));
    try {
        return runDemo(parser.value(tour), parser.isSet(overBus));
    } catch (const ScenarioError& e) {
        std::fprintf(stderr, "quorbel-host: %s\n", e.what());
        return 1;
    }
}
