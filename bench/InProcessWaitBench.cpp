// The cost of one instruction in process: the agent posts it to the reference host, the host
// completes it from its event loop (a queued call) and the agent's wait wakes up. The baseline
// is a bare nested event loop woken by a queued call. Target: within 1.5 times the baseline
// (median of the rounds). For the reader, the same instruction with a host that does nothing but
// complete it (no record of the calls, no instruction run): what the agent and Dispatch cost.
//
// The reference host keeps a record of every call since it started, about 600 bytes an
// instruction. A round (2,000 recorded calls) is longer than any real session (a report's
// opening is about 340 calls) and the record is cleared between rounds, outside the clock: in
// rounds of several thousand instructions the record outgrows the processor's cache and the
// round measures that instead.
//
//   InProcessWaitBench [rounds] [instructions per round]     (default 15, 1000)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchSupport.h"
#include "HostContext.h"
#include "HostModel.h"
#include "agent/ConstructionAgent.h"
#include "services/RegEntry.h"
#include "services/RegistryStore.h"

using namespace quorbel;

namespace {

constexpr double Target = 1.5;

// A host context that only completes each post, from the event loop.
class CompletingContext : public Dispatch {
  public:
    DispatchPtr agent;

  protected:
    Variant invokeMember(std::string_view member, InvokeKind, std::span<Variant>) override {
        if (member != "CommandPost")
            return Variant();
        const int32_t id = next_++;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this, id] { agent->call("CommandComplete", id); },
            Qt::QueuedConnection);
        return Variant(id);
    }

  private:
    int32_t next_ = 1;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;
    QTemporaryDir dir;
    bench::UsePrivateRegistry(dir);

    HostConfig config;
    config.completion = {CompletionTiming::Deferred, 0};
    auto model = std::make_shared<HostModel>(config);
    auto context = std::make_shared<HostContext>(model);
    // An agent without windows: Initialize keeps the context even though it opens no dialog.
    auto agent = std::make_shared<ConstructionAgent>("Quorbel.SphereAgent", "FormConstructSphere");
    agent->call("Initialize", DispatchPtr(context), "");
    model->agent = agent;
    auto bareContext = std::make_shared<CompletingContext>();
    auto bareAgent =
        std::make_shared<ConstructionAgent>("Quorbel.SphereAgent", "FormConstructSphere");
    bareAgent->call("Initialize", DispatchPtr(bareContext), "");
    bareContext->agent = bareAgent;

    auto bare = [&] {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < count; ++i) {
            QEventLoop loop;
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
            loop.exec();
        }
        return clock.nsecsElapsed() / 1e3 / count;
    };
    auto instruction = [&](const DispatchPtr& through) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < count; ++i) through->call("InternalSendCommand", "CB INTERNAL");
        const double us = clock.nsecsElapsed() / 1e3 / count;
        model->calls.clear();
        model->posted.clear();
        return us;
    };

    std::printf(
        "Instruction in process against a bare nested loop woken by a queued call, "
        "%d rounds of %d\n",
        rounds, count);
    bare();
    instruction(agent);
    instruction(bareAgent);
    std::printf("%6s %14s %16s %8s %16s %8s\n", "round", "bare loop us", "instruction us", "ratio",
                "bare host us", "ratio");
    std::vector<double> ratios;
    for (int r = 1; r <= rounds; ++r) {
        const double base = bare();
        const double ours = instruction(agent);
        const double bareHost = instruction(bareAgent);
        ratios.push_back(ours / base);
        std::printf("%6d %14.2f %16.2f %8.2f %16.2f %8.2f\n", r, base, ours, ours / base, bareHost,
                    bareHost / base);
    }
    const double m = bench::Median(ratios);
    std::printf("median ratio %.2f (target %.1f): %s\n", m, Target,
                m <= Target ? "met" : "NOT met");
    agent->call("Terminate");
    bareAgent->call("Terminate");
    return m <= Target ? 0 : 1;
}
