// A host killed while its agent waits for an instruction: how long until the agent has ended
// (the server gives up its bus name right after) and until the server process has ended. The
// host is the vendor's Python example (examples/bus/minimal_host.py) with an instruction it
// never completes. Target: the agent ended within 100 ms of the kill, in every round.
//
//   BusKillBench [rounds]     (default 10; needs python3-dbus)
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
#include "bus/BusProtocol.h"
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

Round killOnce(const QString& script) {
    Round round;
    test::PrivateBus bus;  // inherits the registry through the environment
    QDBusConnection connection = bus.connect("bench-watch");
    QProcess host;
    host.setProcessEnvironment(bus.environment());
    host.start("/usr/bin/python3", {script, "--send", "CB INTERNAL", "--never-complete"});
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
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    QTemporaryDir dir;
    bench::UsePrivateRegistry(dir);
    const QString script = QString::fromUtf8(QUORBEL_SOURCE_DIR) + "/examples/bus/minimal_host.py";

    std::printf("Host killed during a wait, %d rounds\n%6s %16s %16s\n", rounds, "round",
                "agent ended ms", "server ended ms");
    std::vector<double> ended;
    bool met = true;
    for (int r = 1; r <= rounds; ++r) {
        const Round round = killOnce(script);
        std::printf("%6d %16.1f %16.1f\n", r, round.agentEndedMs, round.serverEndedMs);
        met = met && round.agentEndedMs >= 0 && round.agentEndedMs <= TargetMs &&
              round.serverEndedMs >= 0;
        if (round.agentEndedMs >= 0)
            ended.push_back(round.agentEndedMs);
    }
    std::sort(ended.begin(), ended.end());
    if (!ended.empty())
        std::printf("agent ended: median %.1f ms, worst %.1f ms (target %.0f ms): %s\n",
                    ended[ended.size() / 2], ended.back(), TargetMs, met ? "met" : "NOT met");
    return met ? 0 : 1;
}
