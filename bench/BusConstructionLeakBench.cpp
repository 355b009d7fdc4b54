// Many agent lives in a row over the bus, in one quorbel-server: create the sphere agent,
// initialise it (its dialog opens and reads the host), send three instructions (each completed
// by the host), close it (AgentComplete, the host's Terminate) and release it. Measured: the
// resident memory of the server and of the host after a warm-up and at the end, and whether
// any object is left: the host's published objects come back to none and the server ends once
// the last agent is released. The warm-up lives are not measured: the allocators of both
// processes grow over the first few hundred lives and then stay flat.
//
//   BusConstructionLeakBench [lives] [warm-up lives]     (default 1000 after 500)
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "AgentCallbacks.h"
#include "BenchSupport.h"
#include "PrivateBus.h"
#include "ReferenceHost.h"
#include "SampleHosts.h"
#include "agent/AgentClasses.h"
#include "automation/ClassRegistry.h"
#include "bus/BusHost.h"
#include "bus/BusProtocol.h"
#include "services/RegEntry.h"
#include "services/RegistryStore.h"

using namespace quorbel;

namespace {

// Growth of the server's memory per life that still counts as none (allocator noise).
constexpr double NoiseBytesPerLife = 256;

// The server reads the default language from the store it is handed.
void privateRegistry(const QTemporaryDir& dir) {
    bench::UsePrivateRegistry(dir);
    RegEntry common;
    common.CreateKey("Common");
    common.SetString("DefaultLanguage", "1033");
}

qint64 residentKb(qint64 pid) {
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const int lives = argc > 1 ? std::max(10, std::atoi(argv[1])) : 1000;
    const int warmUp = argc > 2 ? std::max(0, std::atoi(argv[2])) : 500;
    QTemporaryDir dir;
    privateRegistry(dir);
    test::PrivateBus bus;
    QDBusConnection connection = bus.connect("bench-host");

    HostConfig config;
    config.features = namedPoints(4);
    config.completion = {CompletionTiming::Deferred, 0};
    auto model = std::make_shared<HostModel>(config);
    ReferenceHost host(model);
    bus::BusHost busHost(connection, referenceHostProgIds(config), agentProgIds());
    if (!busHost.isReady()) {
        std::fprintf(stderr, "%s\n", qPrintable(busHost.error()));
        return 2;
    }
    // One agent held throughout keeps the same server for every life.
    DispatchPtr keeper = createObject("Quorbel.PointAgent");
    const qint64 server = bus.ownerPid(bus::ServerBusName);

    qint64 serverAfterWarmUp = 0;
    qint64 hostAfterWarmUp = 0;
    int failures = 0;
    QElapsedTimer clock;
    clock.start();
    auto measureStart = [&] {
        waitFor([] { return false; }, 200);
        serverAfterWarmUp = residentKb(server);
        hostAfterWarmUp = residentKb(QCoreApplication::applicationPid());
    };
    if (warmUp == 0)
        measureStart();
    for (int life = 1; life <= warmUp + lives; ++life) {
        try {
            if (!host.startAgent("Quorbel.SphereAgent", ""))
                ++failures;
            for (const char* instruction : {"CB INTERNAL", "BM INTERNAL,PNT4", "CM OFF"})
                if (!host.callAgent("InternalSendCommand", {Variant(instruction)}).toBool())
                    ++failures;
            host.callAgent("InternalFormClose");
            // The host answers AgentComplete with Terminate from its event loop.
            waitFor([&] { return !host.agent()->get("Context").hasObject(); }, 5000);
            host.releaseAgent();
        } catch (const AutomationError& e) {
            std::fprintf(stderr, "life %d: %s\n", life, e.what());
            ++failures;
        }
        model->calls.clear();
        model->posted.clear();
        if (life == warmUp)
            measureStart();
    }
    waitFor([] { return false; }, 200);
    const qint64 serverAtEnd = residentKb(server);
    const qint64 hostAtEnd = residentKb(QCoreApplication::applicationPid());
    const size_t hostObjectsLeft = busHost.bridge().exportedObjects();
    keeper.reset();
    const bool serverEnded = waitFor([&] { return test::processEnded(server); }, 5000);

    const double serverGrowth = (serverAtEnd - serverAfterWarmUp) * 1024.0 / lives;
    const double hostGrowth = (hostAtEnd - hostAfterWarmUp) * 1024.0 / lives;
    std::printf("%d agent lives over the bus after %d to warm up, in %.1f s, %d failed\n", lives,
                warmUp, clock.elapsed() / 1000.0, failures);
    std::printf(
        "server resident: %lld kB after the warm-up, %lld kB %d lives later: %.0f bytes "
        "per life\n",
        serverAfterWarmUp, serverAtEnd, lives, serverGrowth);
    std::printf(
        "host resident:   %lld kB after the warm-up, %lld kB %d lives later: %.0f bytes "
        "per life\n",
        hostAfterWarmUp, hostAtEnd, lives, hostGrowth);
    std::printf("host objects still published: %zu; server ended after the last release: %s\n",
                hostObjectsLeft, serverEnded ? "yes" : "NO");
    const bool clean = failures == 0 && hostObjectsLeft == 0 && serverEnded &&
                       serverGrowth <= NoiseBytesPerLife && hostGrowth <= NoiseBytesPerLife;
    std::printf("%s\n", clean ? "no leak" : "LEAK or failure");
    return clean ? 0 : 1;
}
