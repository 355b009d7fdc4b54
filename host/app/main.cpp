// quorbel-host: the reference host as a program.
//   quorbel-host                    the demo: nine constructions on a sample part
//   quorbel-host --scenario FILE    runs a scenario headless and prints its transcript
//   quorbel-host --tour FOLDER      runs the demo by itself and writes what it did to FOLDER
#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <cstdlib>

#include "DemoTour.h"
#include "DemoWindow.h"
#include "Scenario.h"
#include "ScenarioEnvironment.h"
#include "ScenarioRunner.h"
#include "agent/QuorbelClasses.h"

using namespace quorbel;

namespace {

QtMessageHandler standardHandler = nullptr;

// The offscreen platform says on every raise() that it cannot restack windows; the notice
// carries no information for a scenario's reader.
void quietOffscreenNotices(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text == QLatin1String("This plugin does not support raise()"))
        return;
    standardHandler(type, context, text);
}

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

int runScenario(const QString& file) {
    try {
        Scenario scenario = LoadScenario(file);
        return RunScenario(scenario);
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

int runDemo(const QString& tourFolder) {
    // The demo keeps to a registry of its own unless QUORBEL_REGISTRY names one.
    // The tour has nobody to answer a message about missing help: its installation has help
    // files, as a scenario's has.
    Scenario settings;
    if (tourFolder.isEmpty())
        settings.helpFiles.clear();
    if (const char* store = std::getenv("QUORBEL_REGISTRY"))
        settings.registryStore = store;
    ScenarioEnvironment environment(settings);
    RegisterQuorbelClasses();
    if (!tourFolder.isEmpty())
        return RunDemoTour(tourFolder);
    DemoWindow window;
    window.show();
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    const bool scenarioMode = scenarioArgument(argc, argv) != nullptr;
    if ((scenarioMode || tourRequested(argc, argv)) && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setApplicationName("quorbel-host");
    standardHandler = qInstallMessageHandler(quietOffscreenNotices);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "The Quorbel reference host. Without options it shows the demo: the nine constructions "
        "on a sample part. With --scenario it runs a scenario file headless and prints its "
        "transcript as JSON (see docs/scenarios.md).");
    parser.addHelpOption();
    QCommandLineOption scenario({"s", "scenario"},
                                "Run the scenario FILE and print its transcript.", "FILE");
    parser.addOption(scenario);
    QCommandLineOption tour("tour",
                            "Run the demo by itself and write its transcript and pictures of "
                            "its dialogs to FOLDER.",
                            "FOLDER");
    parser.addOption(tour);
    parser.process(app);
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "quorbel-host: unexpected argument %s (see --help)\n",
                     qPrintable(parser.positionalArguments().first()));
        return scenarioexit::BadScenario;
    }
    if (parser.isSet(scenario))
        return runScenario(parser.value(scenario));
    try {
        return runDemo(parser.value(tour));
    } catch (const ScenarioError& e) {
        std::fprintf(stderr, "quorbel-host: %s\n", e.what());
        return 1;
    }
}
