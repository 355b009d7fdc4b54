// How much CPU an agent uses while it waits for a slow host: the host completes each
// instruction 2 seconds after it was posted, and the agent's InternalSendCommand waits for it
// with its construction dialog open. Two baselines of the same 2 seconds are measured in the
// same run: idle in a plain event loop with a timer (shown for comparison), and a busy wait
// that turns the event loop without pause, as a waiting loop that polls would. Target: the
// agent's wait uses at most 1/20 of the CPU of the busy wait.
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
constexpr double TargetRatio = 0.05;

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

Sample busyBaseline() {
    return measure([] {
        bool done = false;
        QTimer::singleShot(HostDelayMs, [&done] { done = true; });
        while (!done) QCoreApplication::processEvents();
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
    std::printf("%6s %12s %12s %12s %12s %14s\n", "round", "idle CPU ms", "busy CPU ms",
                "wait CPU ms", "wait CPU %", "wait / busy");
    (void)idleBaseline();  // warm-up: the first turns of the event loop set things up
    std::vector<double> idleMs, busyMs, waitMs, ratios;
    for (int r = 1; r <= rounds; ++r) {
        const Sample idle = idleBaseline();
        const Sample busy = busyBaseline();
        const Sample wait = agentWait(*host);
        const double ratio = busy.cpuMs > 0 ? wait.cpuMs / busy.cpuMs : 1;
        std::printf("%6d %12.3f %12.3f %12.3f %12.4f %14.4f\n", r, idle.cpuMs, busy.cpuMs,
                    wait.cpuMs, wait.percent(), ratio);
        idleMs.push_back(idle.cpuMs);
        busyMs.push_back(busy.cpuMs);
        waitMs.push_back(wait.cpuMs);
        ratios.push_back(ratio);
    }
    const double ratio = bench::Median(ratios);
    const bool met = ratio <= TargetRatio;
    std::printf(
        "median CPU ms: idle %.3f, busy wait %.3f, agent wait %.3f; agent wait / busy "
        "wait %.4f (target %.2f or less): %s\n",
        bench::Median(idleMs), bench::Median(busyMs), bench::Median(waitMs), ratio, TargetRatio,
        met ? "PASS" : "FAIL");

    host->callAgent("Terminate");
    host.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RegistryStore::reset();
    return met ? 0 : 1;
}
