#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <csignal>

#include "AgentTestEnvironment.h"
#include "CommonData.h"
#include "HostModel.h"
#include "PrivateBus.h"
#include "ReferenceHost.h"
#include "ServerOnBus.h"
#include "agent/AgentClasses.h"
#include "automation/AutomationError.h"
#include "automation/ClassRegistry.h"
#include "bus/BusBridge.h"
#include "bus/BusHost.h"
#include "bus/BusProtocol.h"
#include "bus/RemoteObject.h"
#include "bus/VariantMarshal.h"

using namespace quorbel;

namespace {

class ServerProcessTest : public test::ServerOnBus {};

}  // namespace

TEST_F(ServerProcessTest, everyAgentIsCreatedByProgIdInTheActivatedServer) {
    EXPECT_FALSE(serverRunning());
    std::vector<DispatchPtr> agents;
    for (const std::string& progId : agentProgIds()) {
        DispatchPtr agent = createObject(progId);
        auto* remote = dynamic_cast<bus::RemoteObject*>(agent.get());
        ASSERT_NE(remote, nullptr) << progId;
        EXPECT_EQ(agent->get("Name").toString(), progId);
        EXPECT_FALSE(agent->get("Context").hasObject());
        if (!agents.empty()) {
            EXPECT_EQ(remote->service(),
                      dynamic_cast<bus::RemoteObject*>(agents[0].get())->service())
                << "one server for all nine";
        }
        agents.push_back(agent);
    }
    EXPECT_TRUE(serverRunning());
}

// The circle agent's dialog reads the host's last axis from the common data when it opens.
TEST_F(ServerProcessTest, theAgentDrivesTheHostAndItsWaitServesTheHostsCallbacks) {
    ASSERT_TRUE(host.startAgent("Quorbel.CircleAgent", "/MEASURE=Tressik.Measure"));
    // The host context went over as a reference and comes back as the host's own object.
    EXPECT_EQ(host.agent()->get("Context").toObject(), DispatchPtr(host.context()));
    EXPECT_FALSE(model->callsTo("HostContext", "Language").empty());

    // The completion arrives from the host's event loop while the agent waits for it.
    EXPECT_TRUE(host.callAgent("InternalSendCommand", {Variant("CB INTERNAL")}).toBool());
    ASSERT_EQ(model->postedTexts(), std::vector<std::string>{"CB INTERNAL"});
    EXPECT_FALSE(model->callsTo("Agent", "CommandComplete").empty());

    // The host's own classes are created in the host: the dialog's calls to its common data
    // reach this process's model.
    EXPECT_TRUE(std::any_of(model->calls.begin(), model->calls.end(), [](const HostCall& c) {
        return c.object == CommonData::ProgId;
    })) << "the dialog never reached the host's common data";
    host.callAgent("Terminate");
    EXPECT_FALSE(host.agent()->get("Context").hasObject());
}

namespace {
// The Invoke calls that pass the bus daemon, as dbus-monitor sees them.
class DaemonWatch {
  public:
    explicit DaemonWatch(test::PrivateBus& bus) {
        monitor_.start("dbus-monitor", {"--address", bus.address(),
                                        "type='method_call',interface='org.quorbel.Dispatch'"});
        monitor_.waitForStarted();
        QTest::qWait(300);  // the monitor has registered its match
    }
    ~DaemonWatch() {
        monitor_.kill();
        monitor_.waitForFinished();
    }
    int invokes() {
        seen_ += monitor_.readAllStandardOutput();
        return int(seen_.count("member=Invoke"));
    }

  private:
    QProcess monitor_;
    QByteArray seen_;
};
}  // namespace

// Once the bus has introduced them (the creation, and the host's first call), host and server
// talk over a direct connection of their own, in both directions: the daemon sees none of the
// calls of an agent's start and instructions. Switched off, the daemon carries them all.
TEST_F(ServerProcessTest, afterTheIntroductionNoCallPassesTheDaemon) {
    DaemonWatch watch(bus);
    ASSERT_TRUE(host.startAgent("Quorbel.SphereAgent", ""));
    const int introduction = watch.invokes();
    const QString server = dynamic_cast<bus::RemoteObject*>(host.agent().get())->service();
    EXPECT_TRUE(busHost.bridge().isDirectTo(server));
    EXPECT_TRUE(host.callAgent("InternalSendCommand", {Variant("CB INTERNAL")}).toBool());
    host.callAgent("Terminate");
    QTest::qWait(300);
    EXPECT_EQ(introduction, 1) << "only the creation passes the daemon";
    EXPECT_EQ(watch.invokes(), introduction);
    EXPECT_FALSE(model->callsTo("Agent", "CommandComplete").empty());
}

TEST(ServerDaemonOnlyTest, withTheDirectRouteSwitchedOffTheDaemonCarriesEveryCall) {
    qputenv("QUORBEL_BUS_DIRECT", "0");
    test::AgentTestEnvironment environment;
    QProcessEnvironment daemonOnly;
    daemonOnly.insert("QUORBEL_BUS_DIRECT", "0");
    test::PrivateBus bus(daemonOnly);
    QDBusConnection connection = bus.connect("quorbel-test-host");
    auto model = std::make_shared<HostModel>();
    ReferenceHost host{model};
    bus::BusHost busHost{connection, referenceHostProgIds(model->config), agentProgIds()};
    DaemonWatch watch(bus);
    ASSERT_TRUE(host.startAgent("Quorbel.SphereAgent", ""));
    const int started = watch.invokes();
    EXPECT_TRUE(host.callAgent("InternalSendCommand", {Variant("CB INTERNAL")}).toBool());
    QTest::qWait(300);
    qunsetenv("QUORBEL_BUS_DIRECT");
    EXPECT_GT(started, 3);
    EXPECT_GE(watch.invokes(), started + 3) << "the post, the completion and the send";
    EXPECT_FALSE(busHost.bridge().isDirectTo(
        dynamic_cast<bus::RemoteObject*>(host.agent().get())->service()));
    host.callAgent("Terminate");
}

TEST_F(ServerProcessTest, theServerEndsWhenItsLastAgentIsReleased) {
    ASSERT_TRUE(host.startAgent("Quorbel.SphereAgent", ""));
    DispatchPtr second = createObject("Quorbel.PointAgent");
    host.callAgent("Terminate");
    host.releaseAgent();
    // The server serves the second agent after the release, then is still there.
    EXPECT_EQ(second->get("Name").toString(), "Quorbel.PointAgent");
    EXPECT_TRUE(serverRunning()) << "one agent is still held";
    second.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !serverRunning(); }, 5000));
}

TEST_F(ServerProcessTest, aServerThatDiesGivesTheHostAnErrorAtOnce) {
    model->config.completion = {CompletionTiming::Never, 0};
    ASSERT_TRUE(host.startAgent("Quorbel.SphereAgent", ""));
    const qint64 server = bus.ownerPid(bus::ServerBusName);
    ASSERT_GT(server, 0);
    // The agent waits for a completion that never comes; the server is killed meanwhile.
    QTimer::singleShot(200, [server] { ::kill(pid_t(server), SIGKILL); });
    QElapsedTimer clock;
    clock.start();
    try {
        host.callAgent("InternalSendCommand", {Variant("CB INTERNAL")});
        FAIL() << "no error";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), bus::PeerGone);
    }
    EXPECT_LT(clock.elapsed(), 3000);
    try {
        host.callAgent("ShowSelf");
        FAIL() << "no error";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), bus::PeerGone) << "a later call fails at once too";
    }
}

TEST(ServerActivationTest, anAgentWithoutAServerToStartRaises429) {
    test::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QDBusConnection connection = bus.connect("quorbel-test-host");
    bus::BusBridge bridge(connection);
    // A class on a bus name that nothing owns and nothing can start.
    bridge.registerRemoteClass("QuorbelTest.Nowhere", "org.quorbel.Nowhere");
    try {
        createObject("QuorbelTest.Nowhere");
        FAIL() << "no error";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), err::CannotCreateObject);
        EXPECT_NE(e.description().find("org.quorbel.Nowhere"), std::string::npos)
            << e.description();
    }
    ClassRegistry::instance().unregisterClass("QuorbelTest.Nowhere");
}

// The shipped server carries nothing of the reference host or of the test harness.
TEST(ServerLinkageTest, quorbelServerLinksNothingOfTheHostOrQtTest) {
    const QString server =
        QString::fromUtf8(std::getenv("QUORBEL_BINARY_DIR")) + "/bin/quorbel-server";
    auto output = [&](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
        return process.readAllStandardOutput();
    };
    const QByteArray libraries = output("ldd", {server});
    ASSERT_TRUE(libraries.contains("libQt6DBus")) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains("libQt6Test")) << libraries.toStdString();
    const QByteArray symbols = output("nm", {"-C", server});
    ASSERT_TRUE(symbols.contains("quorbel::RunAgentServer"));
    for (const char* harness : {"quorbel::ScenarioSide", "quorbel::ReferenceHost",
                                "quorbel::HostModel", "quorbel::ScenarioOperator", "QTest::"})
        EXPECT_FALSE(symbols.contains(harness)) << harness;
}
