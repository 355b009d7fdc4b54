#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <csignal>

#include "AgentTestEnvironment.h"
#include "PrivateBus.h"
#include "agent/AgentClasses.h"
#include "automation/AutomationError.h"
#include "bus/BusProtocol.h"
#include "construct/ConstructionDialogs.h"

using namespace quorbel;

namespace {

constexpr const char* Python = "/usr/bin/python3";

QString exampleHost() {
    return QString::fromUtf8(std::getenv("QUORBEL_SOURCE_DIR")) + "/examples/bus/minimal_host.py";
}

// The vendor's example host (docs/bus.md), run against quorbel-server on a private bus.
class PythonHostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!QFile::exists(Python) ||
            QProcess::execute(Python, {"-c", "import dbus, gi.repository.GLib"}) != 0)
            GTEST_SKIP() << "python3-dbus is not installed (scripts/bootstrap installs it)";
        ASSERT_TRUE(bus.isRunning());
        host.setProcessEnvironment(bus.environment());
        host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    void TearDown() override {
        if (host.state() != QProcess::NotRunning) {
            host.kill();
            host.waitForFinished();
        }
    }

    void start(const QStringList& options) {
        host.start(Python, QStringList{exampleHost()} + options);
    }
    bool waitForLine(const QString& line) {
        return QTest::qWaitFor(
            [&] { return output.append(host.readAllStandardOutput()).contains(line.toUtf8()); },
            20000);
    }
    bool serverRunning() {
        return connection.interface()->isServiceRegistered(bus::ServerBusName).value();
    }

    test::AgentTestEnvironment environment;
    test::PrivateBus bus;
    QDBusConnection connection = bus.connect("quorbel-test-watch");
    QProcess host;
    QByteArray output;
};

}  // namespace

// Each agent by its ProgID: the bus starts the server, the agent opens its dialog (which may
// create the host's common data and feature library through the example's class factories)
// and sends an instruction that the example completes.
class PythonHostEachAgent : public PythonHostTest,
                            public ::testing::WithParamInterface<AgentClass> {};

TEST_P(PythonHostEachAgent, createsTheAgentByActivationAndDrivesAnInstruction) {
    const AgentClass& agent = GetParam();
    start({"--progid", QString::fromStdString(agent.progId), "--send", "CB INTERNAL"});
    ASSERT_TRUE(waitForLine("sent True")) << output.toStdString();
    EXPECT_TRUE(output.contains("agent :")) << output.toStdString();
    EXPECT_TRUE(output.contains("posted CB INTERNAL")) << output.toStdString();
    EXPECT_TRUE(serverRunning());
    // An agent whose dialog this build does not offer yet answers Initialize with False.
    bool offered = true;
    try {
        CreateConstructionDialog(agent.formName);
    } catch (const AutomationError&) {
        offered = false;
    }
    EXPECT_TRUE(output.contains(offered ? "initialized True" : "initialized False"))
        << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Agents, PythonHostEachAgent, ::testing::ValuesIn(agentClasses()),
                         [](const ::testing::TestParamInfo<AgentClass>& info) {
                             return std::string(info.param.className);
                         });

TEST_F(PythonHostTest, aHostKilledDuringAWaitEndsTheAgentAndTheServer) {
    start({"--send", "CB INTERNAL", "--never-complete"});
    ASSERT_TRUE(waitForLine("posted CB INTERNAL")) << output.toStdString();
    const qint64 server = bus.ownerPid(bus::ServerBusName);
    ASSERT_GT(server, 0);
    // The server gives up its name once the agent has ended, and then ends itself.
    QDBusServiceWatcher watcher(bus::ServerBusName, connection,
                                QDBusServiceWatcher::WatchForUnregistration);
    bool released = false;
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, [&] { released = true; });
    host.kill();
    EXPECT_TRUE(QTest::qWaitFor([&] { return released; }, 5000)) << "the agent never ended";
    EXPECT_TRUE(QTest::qWaitFor([&] { return test::processEnded(server); }, 5000))
        << "the server is still running";
}
