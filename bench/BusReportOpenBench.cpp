// Opening the inspection report with its host in another process: the sphere dialog's OK has
// sent the construction, the report reads the host's data and sends its instructions (some 340
// host calls), draws the graph and shows the window; timed from the report's creation until its
// first paint. Over the direct connection host and agent server open once the bus has
// introduced them, against the same over the daemon's route (the direct route switched off in
// the agent's process), measured in the same run: agent processes of both kinds take turns.
// Target: over the direct connection at most half the time over the daemon's route (medians).
//
//   BusReportOpenBench [turns] [reports per turn]     (default 4, 8; offscreen)
//
// The bench plays the reference host itself, on a private bus, and runs the agent in an agent
// server of its own (itself, with --agent-side), which times the reports and prints them.
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "PrivateBus.h"
#include "ReferenceHost.h"
#include "ReportBench.h"
#include "agent/AgentClasses.h"
#include "agent/QuorbelClasses.h"
#include "automation/HostProgIds.h"
#include "bus/BusBridge.h"
#include "bus/BusHost.h"
#include "bus/BusProtocol.h"
#include "forms/OffscreenNotices.h"

using namespace quorbel;
using namespace quorbel::bench;

namespace {

constexpr double Target = 0.5;

// The agent server: the sphere agent the host creates, its reports timed here.
int agentSide(int reports) {
    RegisterQuorbelClasses();
    ReportWatch watch;
    QDBusConnection connection = QDBusConnection::sessionBus();
    bus::BusBridge bridge(connection);
    for (const char* progId : progid::HostClasses)
        bridge.registerRemoteClass(progId, bus::HostBusName);
    for (const AgentClass& c : agentClasses()) bridge.publishClass(c.progId);
    if (!connection.registerService(bus::ServerBusName))
        return 2;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* sphere = visibleWindow(QStringLiteral("FormConstructSphere"));
        if (!sphere || bridge.callsInFlight() != 0)
            return;
        poll.stop();
        reportOpen(watch, sphere);  // the first loads what every later one shares
        for (int i = 0; i < reports; ++i) std::printf("%.3f\n", reportOpen(watch, sphere));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    poll.start(10);
    return QApplication::exec();
}

// Starts one agent server, has it create the host's sphere agent, and collects its timings.
std::vector<double> turn(const char* self, test::PrivateBus& bus, QDBusConnection& connection,
                         const HostConfig& config, bool direct, int reports) {
    QProcessEnvironment environment = bus.environment();
    if (!direct)
        environment.insert("QUORBEL_BUS_DIRECT", "0");
    QProcess agentServer;
    agentServer.setProcessEnvironment(environment);
    agentServer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    agentServer.start(self, {"--agent-side", QString::number(reports)});
    QElapsedTimer clock;
    clock.start();
    while (!connection.interface()->isServiceRegistered(bus::ServerBusName).value()) {
        if (clock.elapsed() > 20000 ||
            (!agentServer.waitForFinished(10) && agentServer.state() == QProcess::NotRunning))
            return {};
    }
    ReferenceHost host(std::make_shared<HostModel>(config));
    if (!host.startAgent("Quorbel.SphereAgent", ""))
        return {};
    QEventLoop loop;
    QObject::connect(&agentServer, &QProcess::finished, &loop, &QEventLoop::quit);
    if (agentServer.state() != QProcess::NotRunning)
        loop.exec();
    std::vector<double> times;
    for (const QByteArray& line : agentServer.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty())
            times.push_back(line.toDouble());
    host.releaseAgent();
    return times;
}

int hostSide(const char* self, int turns, int reports) {
    QTemporaryDir dir;
    privateRegistry(dir);
    const HostConfig config = constructedSphere(dir);
    test::PrivateBus bus;
    if (!bus.isRunning()) {
        std::fprintf(stderr, "no dbus-daemon\n");
        return 2;
    }
    QDBusConnection connection = bus.connect("bench-host");
    bus::BusHost busHost(connection, referenceHostProgIds(config), agentProgIds());
    if (!busHost.isReady()) {
        std::fprintf(stderr, "%s\n", qPrintable(busHost.error()));
        return 2;
    }
    std::printf("%6s %16s %16s %8s\n", "turn", "direct ms", "daemon ms", "ratio");
    std::vector<double> direct, daemon;
    for (int t = 1; t <= turns; ++t) {
        const std::vector<double> d = turn(self, bus, connection, config, true, reports);
        const std::vector<double> b = turn(self, bus, connection, config, false, reports);
        if (d.empty() || b.empty()) {
            std::fprintf(stderr, "an agent server did not open its reports\n");
            return 2;
        }
        direct.insert(direct.end(), d.begin(), d.end());
        daemon.insert(daemon.end(), b.begin(), b.end());
        std::printf("%6d %16.3f %16.3f %8.2f\n", t, Median(d), Median(b), Median(d) / Median(b));
    }
    const double ratio = Median(direct) / Median(daemon);
    std::printf("median: direct %.3f ms, daemon %.3f ms, ratio %.2f (target %.1f or less): %s\n",
                Median(direct), Median(daemon), ratio, Target, ratio <= Target ? "met" : "NOT met");
    return ratio <= Target ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QuietOffscreenNotices();
    if (argc > 2 && std::string(argv[1]) == "--agent-side")
        return agentSide(std::max(1, std::atoi(argv[2])));
    const int turns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4;
    const int reports = argc > 2 ? std::max(1, std::atoi(argv[2])) : 8;
    std::printf(
        "Report opening over the direct connection against the daemon's route, %d turns of %d\n",
        turns, reports);
    return hostSide(argv[0], turns, reports);
}
