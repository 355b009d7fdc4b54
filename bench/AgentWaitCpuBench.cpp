// How much CPU an agent uses while it waits for a slow host: the host completes each
// instruction 2 seconds after it was posted, and the agent's InternalSendCommand waits for it
// with its construction dialog open. The baseline is the same 2 seconds spent idle in a plain
// event loop with a timer, measured in the same run. The wait must stay well under 5% of a core.
//
//   AgentWaitCpuBench [rounds]      (default 3; runs offscreen unless QT_QPA_PLATFORM is set)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "BenchSupport.h"
#include "ReferenceHost.h"
#include "SampleHosts.h"
#include "agent/QuorbelClasses.h"
#include "forms/OffscreenNotices.h"
#include "services/RegEntry.h"
#include "services/RegistryStore.h"

using namespace quorbel;

namespace {

constexpr int HostDelayMs = 2000;
constexpr double LimitPercent = 5.0;

double processCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Sample {
    double cpuMs = 0;
    double wallMs = 0;
    double percent() const { return wallMs > 0 ? 100.0 * cpuMs / wallMs : 0; }
};

template <typename F>
Sample measure(F&& f) {
    QElapsedTimer wall;
    const double cpu = processCpuMs();
    wall.start();
    f();
    return {processCpuMs() - cpu, static_cast<double>(wall.nsecsElapsed()) / 1e6};
}

Sample idleBaseline() {
    return measure([] {
        QEventLoop loop;
        QTimer::singleShot(HostDelayMs, &loop, &QEventLoop::quit);
        loop.exec();
    });
}

Sample agentWait(ReferenceHost& host) {
    return measure([&] { host.agent()->call("InternalSendCommand", "CB INTERNAL"); });
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QuietOffscreenNotices();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    QTemporaryDir dir;
    bench::UsePrivateRegistry(dir);
    RegisterQuorbelClasses();
    HostConfig config;
    config.features = namedPoints(4);
    config.completion = {CompletionTiming::Deferred, HostDelayMs};
    auto host = std::make_unique<ReferenceHost>(std::make_shared<HostModel>(config));
    if (!host->startAgent("Quorbel.SphereAgent", "")) {
        std::fprintf(stderr, "the sphere agent did not start\n");
        return 2;
    }

    std::printf("Agent waiting %d ms for the host's CommandComplete, %d rounds\n", HostDelayMs,
                rounds);
    std::printf("%6s %14s %14s %12s %12s %8s\n", "round", "idle CPU ms", "wait CPU ms",
                "idle CPU %", "wait CPU %", "ratio");
    (void)idleBaseline();  // warm-up: the first turns of the event loop set things up
    std::vector<double> idlePercent, waitPercent, ratios;
    for (int r = 1; r <= rounds; ++r) {
        const Sample idle = idleBaseline();
        const Sample wait = agentWait(*host);
        const double ratio = idle.cpuMs > 0 ? wait.cpuMs / idle.cpuMs : 0;
        std::printf("%6d %14.3f %14.3f %12.4f %12.4f %8.2f\n", r, idle.cpuMs, wait.cpuMs,
                    idle.percent(), wait.percent(), ratio);
        idlePercent.push_back(idle.percent());
        waitPercent.push_back(wait.percent());
        ratios.push_back(ratio);
    }
    const double waitMedian = bench::Median(waitPercent);
    std::printf("median: idle %.4f%% of a core, agent wait %.4f%% of a core, ratio %.2f\n",
                bench::Median(idlePercent), waitMedian, bench::Median(ratios));
    std::printf("%s: the wait uses %s %.1f%% of a core\n",
                waitMedian < LimitPercent ? "PASS" : "FAIL",
                waitMedian < LimitPercent ? "less than" : "more than", LimitPercent);

    host->callAgent("Terminate");
    host.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RegistryStore::reset();
    return waitMedian < LimitPercent ? 0 : 1;
}
