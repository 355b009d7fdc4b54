// The cost of one instruction between two processes: the agent posts it to the host
// (CommandPost), the host completes it (CommandComplete) and the agent's wait wakes up. The
// baseline is the plainest way to do the same between the same two processes through the bus
// daemon: a raw one-way D-Bus message to the host and a raw one-way message back that wakes a
// local event loop. Target: the instruction over the direct connection the two bridges open
// within 0.8 times the baseline (median of the rounds).
//
// The instruction is four D-Bus messages (CommandPost and its reply, CommandComplete and its
// reply: each call is answered, so that an error reaches its caller), the baseline two, but
// each of the baseline's passes the daemon (two hops and the daemon's work). "raw call" is a
// bare method call through the daemon answered with an empty reply, awaited as the bridge
// awaits its calls; "one call" one call through the bridge over the direct connection. The last
// two columns are the same instruction over the daemon's route (a second bridge that never
// opens a direct connection).
//
//   BusRoundTripBench [rounds] [instructions per round]     (default 5, 2000)
//
// The bench starts a private dbus-daemon, plays the host itself and runs the agent in a second
// process (itself, with --agent-side), which does the timing.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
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
#include <vector>

#include "BenchSupport.h"
#include "HostContext.h"
#include "HostModel.h"
#include "PrivateBus.h"
#include "agent/ConstructionAgent.h"
#include "automation/ClassRegistry.h"
#include "bus/BusBridge.h"
#include "bus/BusProtocol.h"
#include "bus/RemoteObject.h"
#include "services/RegEntry.h"
#include "services/RegistryStore.h"

using namespace quorbel;

namespace {

constexpr const char* BenchHostProgId = "QuorbelBench.Host";
constexpr const char* RawPath = "/bench";
constexpr const char* RawInterface = "org.quorbel.Bench";
constexpr double Target = 0.8;

// What the agent side reaches the host by: the host contexts, and a place to leave its agents
// so that the host's completions reach them.
class BenchHost : public Dispatch {
  public:
    explicit BenchHost(std::shared_ptr<HostModel> model)
        : model_(std::move(model)), context_(std::make_shared<HostContext>(model_)) {}

  protected:
    Variant invokeMember(std::string_view member, InvokeKind, std::span<Variant> args) override {
        if (member == "Context")
            return Variant(DispatchPtr(context_));
        if (member == "Attach") {
            agent_ = requireObject(argAt(args, 0));
            model_->agent = agent_;
            return Variant();
        }
        throw AutomationError::standard(err::MemberNotSupported, std::string(member));
    }

  private:
    std::shared_ptr<HostModel> model_;
    std::shared_ptr<HostContext> context_;
    DispatchPtr agent_;
};

// The baseline's two ends: the host answers each Post with a one-way Complete; the agent side
// wakes its wait on Complete.
class RawEnd : public QDBusVirtualObject {
  public:
    explicit RawEnd(QDBusConnection connection) : connection_(std::move(connection)) {}
    QEventLoop* waiting = nullptr;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        if (message.member() == QLatin1String("Call")) {
            connection_.send(message.createReply());
        } else if (message.member() == QLatin1String("Post")) {
            connection_.send(QDBusMessage::createMethodCall(message.service(), RawPath,
                                                            RawInterface, "Complete"));
        } else if (message.member() == QLatin1String("Complete") && waiting) {
            waiting->quit();
        }
        return true;
    }
    QString introspect(const QString&) const override { return {}; }

  private:
    QDBusConnection connection_;
};

int agentSide(const QString& hostName, int rounds, int count) {
    QTemporaryDir dir;
    bench::UsePrivateRegistry(dir);
    QDBusConnection connection = QDBusConnection::sessionBus();
    bus::BusBridge bridge(connection);
    RawEnd raw(connection);
    connection.registerVirtualObject(RawPath, &raw);
    bridge.registerRemoteClass(BenchHostProgId, hostName);

    // The same agent twice: over the direct connection the bridges open, and over a second
    // connection whose bridge keeps to the daemon's route.
    bus::BusBridge daemonBridge(
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, "bench-daemon-only"), nullptr,
        false);
    auto start = [&](const DispatchPtr& host) {
        // An agent without windows: Initialize keeps the context though it opens no dialog.
        auto agent =
            std::make_shared<ConstructionAgent>("Quorbel.SphereAgent", "FormConstructSphere");
        agent->call("Initialize", host->get("Context"), "");
        host->call("Attach", DispatchPtr(agent));
        return agent;
    };
    DispatchPtr host = createObject(BenchHostProgId);
    auto agent = start(host);
    DispatchPtr daemonHost =
        bus::RemoteObject(&daemonBridge, hostName, bus::classPath(BenchHostProgId), 0)
            .call("CreateInstance")
            .toObject();
    auto daemonAgent = start(daemonHost);
    if (!bridge.isDirectTo(hostName) || daemonBridge.isDirectTo(hostName)) {
        std::fprintf(stderr, "the routes are not as they should be\n");
        return 2;
    }

    // Each function runs n of its exchanges and gives the time they took, in microseconds.
    auto rawPairs = [&](int n) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < n; ++i) {
            QEventLoop loop;
            raw.waiting = &loop;
            connection.send(
                QDBusMessage::createMethodCall(hostName, RawPath, RawInterface, "Post"));
            loop.exec();
            raw.waiting = nullptr;
        }
        return clock.nsecsElapsed() / 1e3;
    };
    // A raw method call answered with an empty reply, awaited as the bridge awaits its calls:
    // what any answered call costs with these tools, before the bridge adds anything.
    auto rawCalls = [&](int n) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < n; ++i) {
            QDBusPendingCall pending = connection.asyncCall(
                QDBusMessage::createMethodCall(hostName, RawPath, RawInterface, "Call"));
            QDBusPendingCallWatcher watcher(pending);
            QEventLoop loop;
            QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop,
                             &QEventLoop::quit);
            loop.exec();
        }
        return clock.nsecsElapsed() / 1e3;
    };
    auto instructions = [&](ConstructionAgent& through, int n) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < n; ++i)
            if (!through.call("InternalSendCommand", "CB INTERNAL").toBool())
                std::fprintf(stderr, "an instruction was not completed\n");
        return clock.nsecsElapsed() / 1e3;
    };
    // One plain call and its reply through the bridge, for the reader: an instruction takes two
    // such exchanges (CommandPost and CommandComplete, each answered so errors can travel back).
    DispatchPtr context = host->get("Context").toObject();
    auto calls = [&](int n) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < n; ++i) context->get("Language");
        return clock.nsecsElapsed() / 1e3;
    };

    // The kinds take turns in small blocks, so that the load of the machine, which changes
    // from one moment to the next, weighs on each kind alike.
    constexpr int Block = 50;
    rawPairs(Block);  // warm-up
    instructions(*agent, Block);
    instructions(*daemonAgent, Block);
    std::printf("%6s %12s %12s %12s %14s %7s %14s %7s\n", "round", "raw pair us", "raw call us",
                "one call us", "direct us", "ratio", "daemon us", "ratio");
    std::vector<double> ratios;
    std::vector<double> daemonRatios;
    for (int r = 1; r <= rounds; ++r) {
        double base = 0, rawCall = 0, call = 0, ours = 0, daemon = 0;
        int done = 0;
        for (; done < count; done += Block) {
            base += rawPairs(Block);
            rawCall += rawCalls(Block);
            call += calls(Block);
            ours += instructions(*agent, Block);
            daemon += instructions(*daemonAgent, Block);
        }
        base /= done;
        rawCall /= done;
        call /= done;
        ours /= done;
        daemon /= done;
        ratios.push_back(ours / base);
        daemonRatios.push_back(daemon / base);
        std::printf("%6d %12.1f %12.1f %12.1f %14.1f %7.2f %14.1f %7.2f\n", r, base, rawCall, call,
                    ours, ours / base, daemon, daemon / base);
    }
    const double m = bench::Median(ratios);
    std::printf("median ratio over the direct connection %.2f (target %.1f): %s\n", m, Target,
                m <= Target ? "met" : "NOT met");
    std::printf("median ratio over the daemon's route: %.2f\n", bench::Median(daemonRatios));
    agent->call("Terminate");
    daemonAgent->call("Terminate");
    return m <= Target ? 0 : 1;
}

int hostSide(const char* self, int rounds, int count) {
    test::PrivateBus bus;
    if (!bus.isRunning()) {
        std::fprintf(stderr, "no dbus-daemon\n");
        return 2;
    }
    QDBusConnection connection = bus.connect("bench-host");
    bus::BusBridge bridge(connection);
    RawEnd raw(connection);
    connection.registerVirtualObject(RawPath, &raw);

    HostConfig config;
    config.completion = {CompletionTiming::Deferred, 0};
    ClassRegistry::instance().registerClass(BenchHostProgId, [config]() -> DispatchPtr {
        return std::make_shared<BenchHost>(std::make_shared<HostModel>(config));
    });
    bridge.publishClass(BenchHostProgId);

    QProcess agent;
    agent.setProcessEnvironment(bus.environment());
    agent.setProcessChannelMode(QProcess::ForwardedChannels);
    agent.start(self, {"--agent-side", connection.baseService(), QString::number(rounds),
                       QString::number(count)});
    QEventLoop loop;
    QObject::connect(&agent, &QProcess::finished, &loop, &QEventLoop::quit);
    loop.exec();
    return agent.exitCode();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc > 4 && std::string(argv[1]) == "--agent-side")
        return agentSide(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2000;
    std::printf(
        "Instruction round trip over the direct connection against a raw one-way post and "
        "completion through the daemon, %d rounds of %d\n",
        rounds, count);
    return hostSide(argv[0], rounds, count);
}
