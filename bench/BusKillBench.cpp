// A host killed while its agent waits for an instruction: how long until the agent has ended
// (the server gives up its bus name right after) and until the server process has ended. The
// hosts: the vendor's Python example (examples/bus/minimal_host.py), which talks through the bus
// daemon, and the reference host (this program with --host-side) over the direct connection
// and over the daemon's route; each posts an instruction it never completes. Target: the agent
// ended within 100 ms of the kill, in every round.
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

constexpr double TargetMs = 100;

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

Round killOnce(const QString& program, const QStringList& arguments, bool direct) {
    Round round;
    QProcessEnvironment routes;
    if (!direct)
        routes.insert("QUORBEL_BUS_DIRECT", "0");
    test::PrivateBus bus(routes);  // inherits the registry through the environment
    QDBusConnection connection = bus.connect("bench-watch");
    QProcess host;
    QProcessEnvironment environment = bus.environment();
    environment.insert(routes);
    host.setProcessEnvironment(environment);
    host.start(program, arguments);
    QByteArray out;
    if (!waitFor([&] { return out.append(host.readAllStandardOutput()).contains("posted"); },
                 20000))
        return round;
    const qint64 server = bus.ownerPid(bus::ServerBusName);
    QDBusServiceWatcher watcher(bus::ServerBusName, connection,
                                QDBusServiceWatcher::WatchForUnregistration);
    QElapsedTimer clock;
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered,
                     [&] { round.agentEndedMs = clock.nsecsElapsed() / 1e6; });
    clock.start();
    host.kill();
    waitFor([&] { return round.agentEndedMs >= 0; }, 5000);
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
        std::printf("%s: host killed during a wait, %d rounds\n%6s %16s %16s\n", kind.name, rounds,
                    "round", "agent ended ms", "server ended ms");
        std::vector<double> ended;
        bool kindMet = true;
        for (int r = 1; r <= rounds; ++r) {
            const Round round = killOnce(kind.program, kind.arguments, kind.direct);
            std::printf("%6d %16.1f %16.1f\n", r, round.agentEndedMs, round.serverEndedMs);
            kindMet = kindMet && round.agentEndedMs >= 0 && round.agentEndedMs <= TargetMs &&
                      round.serverEndedMs >= 0;
            if (round.agentEndedMs >= 0)
                ended.push_back(round.agentEndedMs);
        }
        std::sort(ended.begin(), ended.end());
        if (!ended.empty())
            std::printf("agent ended: median %.1f ms, worst %.1f ms (target %.0f ms): %s\n\n",
                        ended[ended.size() / 2], ended.back(), TargetMs,
                        kindMet ? "met" : "NOT met");
        met = met && kindMet;
    }
    return met ? 0 : 1;
}
