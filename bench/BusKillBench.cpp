// A host killed while its agent waits for an instruction: how long until the agent has ended
// (the server gives up its bus name right after) and until the server process has ended. The
// hosts: the vendor's Python example (examples/bus/minimal_host.py), which talks through the bus
// daemon, and the reference host (this program with --host-side) over the direct connection
// and over the daemon's route; each posts an instruction it never completes. The baseline,
// measured in the same run on the same bus: a Python process that only holds a bus name is
// killed, and the bus tells a watcher that the name is gone. Target, for each host: the median
// round ends the agent within 20 times the median baseline, and every round ends the agent and
// the server.
//
//   BusKillBench [rounds]     (default 10 of each host; needs python3-dbus)
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "PrivateBus.h"
#include "ReferenceHost.h"
#include "agent/AgentClasses.h"
#include "bus/BusHost.h"
#include "bus/BusProtocol.h"
#include "services/IgnoringErrors.h"
#include "services/RegEntry.h"
#include "services/RegistryStore.h"

using namespace quorbel;

namespace {

constexpr double TargetRatio = 20;
constexpr const char* BaselineName = "org.quorbel.BenchBaseline";

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs) {
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

struct Round {
    double baselineMs = -1;
    double agentEndedMs = -1;
    double serverEndedMs = -1;
};

// The reference host in this process: it creates the sphere agent in quorbel-server, has it send
// an instruction it never completes and says "posted" once the post has arrived.
int hostSide() {
    QDBusConnection connection = QDBusConnection::sessionBus();
    HostConfig config;
    config.completion = {CompletionTiming::Never, 0};
    auto model = std::make_shared<HostModel>(config);
    ReferenceHost host(model);
    bus::BusHost busHost(connection, referenceHostProgIds(config), agentProgIds());
    if (!busHost.isReady() || !host.startAgent("Quorbel.SphereAgent", ""))
        return 2;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (model->posted.empty())
            return;
        poll.stop();
        std::printf("posted\n");
        std::fflush(stdout);
    });
    poll.start(1);
    IgnoringErrors([&] { host.callAgent("InternalSendCommand", {Variant("CB INTERNAL")}); });
    return 0;
}

// Milliseconds from killing `process` until the bus says `name` has no owner, -1 if never.
double killAndWatch(QProcess& process, const QDBusConnection& connection, const QString& name) {
    double ms = -1;
    QDBusServiceWatcher watcher(name, connection, QDBusServiceWatcher::WatchForUnregistration);
    QElapsedTimer clock;
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered,
                     [&] { ms = clock.nsecsElapsed() / 1e6; });
    clock.start();
    process.kill();
    waitFor([&] { return ms >= 0; }, 5000);
    return ms;
}

// A Python process on the bus that holds a name and does nothing else, killed.
double baselineOnce(test::PrivateBus& bus, const QDBusConnection& connection) {
    QProcess holder;
    holder.setProcessEnvironment(bus.environment());
    holder.start("/usr/bin/python3", {"-c", QString("import dbus, time\n"
                                                    "bus = dbus.SessionBus()\n"
                                                    "bus.request_name('%1')\n"
                                                    "print('held', flush=True)\n"
                                                    "time.sleep(600)\n")
                                                .arg(BaselineName)});
    QByteArray out;
    if (!waitFor([&] { return out.append(holder.readAllStandardOutput()).contains("held"); },
                 20000))
        return -1;
    const double ms = killAndWatch(holder, connection, BaselineName);
    holder.waitForFinished();
    return ms;
}

Round killOnce(const QString& program, const QStringList& arguments, bool direct) {
    Round round;
    QProcessEnvironment routes;
    if (!direct)
        routes.insert("QUORBEL_BUS_DIRECT", "0");
    test::PrivateBus bus(routes);  // inherits the registry through the environment
    QDBusConnection connection = bus.connect("bench-watch");
    round.baselineMs = baselineOnce(bus, connection);
    QProcess host;
    QProcessEnvironment environment = bus.environment();
    environment.insert(routes);
    host.setProcessEnvironment(environment);
    host.start(program, arguments);
    QByteArray out;
    if (!waitFor([&] { return out.append(host.readAllStandardOutput()).contains("posted"); },
                 20000)) {
        std::fprintf(stderr, "the host never posted its instruction: %s\n%s\n", out.constData(),
                     host.readAllStandardError().constData());
        return round;
    }
    const qint64 server = bus.ownerPid(bus::ServerBusName);
    QElapsedTimer clock;
    clock.start();
    round.agentEndedMs = killAndWatch(host, connection, bus::ServerBusName);
    if (waitFor([&] { return test::processEnded(server); }, 5000))
        round.serverEndedMs = clock.nsecsElapsed() / 1e6;
    host.waitForFinished();
    return round;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::string(argv[1]) == "--host-side")
        return hostSide();
    // The private bus finds quorbel-server's activation file in the build folder: ours.
    if (!std::getenv("QUORBEL_BINARY_DIR"))
        setenv("QUORBEL_BINARY_DIR",
               qPrintable(QDir(app.applicationDirPath() + "/..").absolutePath()), 1);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    QTemporaryDir dir;
    bench::UsePrivateRegistry(dir);
    const QString script = QString::fromUtf8(QUORBEL_SOURCE_DIR) + "/examples/bus/minimal_host.py";
    struct Host {
        const char* name;
        QString program;
        QStringList arguments;
        bool direct;
    } hosts[] = {
        {"Python host, daemon",
         "/usr/bin/python3",
         {script, "--send", "CB INTERNAL", "--never-complete"},
         true},
        {"reference host, direct", argv[0], {"--host-side"}, true},
        {"reference host, daemon", argv[0], {"--host-side"}, false},
    };
    bool met = true;
    for (const Host& kind : hosts) {
        std::printf("%s: host killed during a wait, %d rounds\n%6s %14s %16s %16s\n", kind.name,
                    rounds, "round", "baseline ms", "agent ended ms", "server ended ms");
        std::vector<double> baseline, ended;
        bool allEnded = true;
        for (int r = 1; r <= rounds; ++r) {
            const Round round = killOnce(kind.program, kind.arguments, kind.direct);
            std::printf("%6d %14.2f %16.2f %16.2f\n", r, round.baselineMs, round.agentEndedMs,
                        round.serverEndedMs);
            allEnded = allEnded && round.baselineMs >= 0 && round.agentEndedMs >= 0 &&
                       round.serverEndedMs >= 0;
            baseline.push_back(round.baselineMs);
            ended.push_back(round.agentEndedMs);
        }
        if (!allEnded) {
            std::printf("FAIL: a round did not end (-1 above)\n\n");
            met = false;
            continue;
        }
        const double ratio = bench::Median(ended) / std::max(bench::Median(baseline), 1e-3);
        std::printf(
            "median: baseline %.2f ms, agent ended %.2f ms, worst %.2f ms, ratio %.1f "
            "(target %.0f or less): %s\n\n",
            bench::Median(baseline), bench::Median(ended),
            *std::max_element(ended.begin(), ended.end()), ratio, TargetRatio,
            ratio <= TargetRatio ? "PASS" : "FAIL");
        met = met && ratio <= TargetRatio;
    }
    return met ? 0 : 1;
}
