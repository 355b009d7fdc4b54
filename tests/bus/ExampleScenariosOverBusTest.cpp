#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "ExampleScenarios.h"
#include "PrivateBus.h"
#include "bus/BusProtocol.h"

using namespace quorbel;
using namespace quorbel::test;

namespace {

// Runs the example in quorbel-host --bus, the agent in the quorbel-server a private bus starts,
// and requires the transcript of a run in one process.
void expectSameTranscriptOverBus(const QString& name, const QString& kind,
                                 const QProcessEnvironment& extra = {}) {
    QFile expectedFile(examplesDir() + "/" + name + ".expected.json");
    ASSERT_TRUE(expectedFile.open(QIODevice::ReadOnly));
    const QByteArray expected = expectedFile.readAll();

    test::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QProcess host;
    QProcessEnvironment environment = bus.environment();
    environment.insert(extra);
    host.setProcessEnvironment(environment);
    host.start(QString::fromUtf8(std::getenv("QUORBEL_BINARY_DIR")) + "/bin/quorbel-host",
               {"--bus", "--scenario", examplesDir() + "/" + name + ".json"});
    ASSERT_TRUE(host.waitForFinished(90000)) << "quorbel-host --bus did not end";
    const QByteArray actual = host.readAllStandardOutput();
    EXPECT_EQ(host.exitCode(), QJsonDocument::fromJson(expected).object().contains("error") ? 1 : 0)
        << host.readAllStandardError().toStdString();
    if (actual != expected) {
        QDir().mkpath(QString::fromUtf8(std::getenv("QUORBEL_BINARY_DIR")) + "/scenarios");
        QFile keep(QString::fromUtf8(std::getenv("QUORBEL_BINARY_DIR")) + "/scenarios/" + name +
                   "." + kind + ".actual.json");
        if (keep.open(QIODevice::WriteOnly))
            keep.write(actual);
    }
    EXPECT_TRUE(actual == expected) << firstDifference(expected, actual);
}

std::string testName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

class ExampleOverBus : public ::testing::TestWithParam<std::string> {};
class ExampleOverDaemonOnly : public ::testing::TestWithParam<std::string> {};
class ExampleWithSlowHostCalls : public ::testing::TestWithParam<std::string> {};

}  // namespace

// The transcript, the operator's actions and dialogs included, is the one of a run in one
// process: over the direct connection host and server open once the bus has introduced them.
TEST_P(ExampleOverBus, givesTheSameTranscriptAsInProcess) {
    expectSameTranscriptOverBus(QString::fromStdString(GetParam()), "bus");
}

// The same with the direct route switched off in both processes: every call goes through the
// bus daemon.
TEST_P(ExampleOverDaemonOnly, givesTheSameTranscriptAsInProcess) {
    QProcessEnvironment daemonOnly;
    daemonOnly.insert("QUORBEL_BUS_DIRECT", "0");
    expectSameTranscriptOverBus(QString::fromStdString(GetParam()), "bus-daemon", daemonOnly);
}

// The same with a host slow to answer, as on a loaded machine: every call the host serves takes
// 25 ms more, longer than the operator's poll (10 ms). The agent's calls to the host and the
// host actions wait for their answers in event loops that one process does not have; no
// operator action may run inside them, or it would come before the call's end.
TEST_P(ExampleWithSlowHostCalls, givesTheSameTranscriptAsInProcess) {
    QProcessEnvironment slow;
    slow.insert("QUORBEL_BUS_HOST_CALL_DELAY_MS", "25");
    expectSameTranscriptOverBus(QString::fromStdString(GetParam()), "bus-slow-host", slow);
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleOverBus, ::testing::ValuesIn(exampleNames()), testName);
INSTANTIATE_TEST_SUITE_P(Examples, ExampleOverDaemonOnly, ::testing::ValuesIn(exampleNames()),
                         testName);
INSTANTIATE_TEST_SUITE_P(Examples, ExampleWithSlowHostCalls, ::testing::ValuesIn(exampleNames()),
                         testName);

// A server that dies in the middle of a run (here while its agent waits for a completion that
// never comes) ends the run at once, with an error that names the server.
TEST(ScenarioOverBus, aServerThatDiesEndsTheRunAtOnceWithAClearError) {
    QTemporaryDir dir;
    QFile scenario(dir.filePath("waits.json"));
    ASSERT_TRUE(scenario.open(QIODevice::WriteOnly));
    scenario.write(R"({
        "agent": {"progId": "Quorbel.SphereAgent"},
        "features": [
            {"name": "PNT4", "type": 1, "position": [10, 0, 0]},
            {"name": "PNT3", "type": 1, "position": [0, 10, 0]},
            {"name": "PNT2", "type": 1, "position": [-10, 0, 0]},
            {"name": "PNT1", "type": 1, "position": [0, 0, 10]}
        ],
        "completion": {"timing": "Never"},
        "timeoutMs": 60000,
        "actions": [{"dialog": "FormConstructSphere", "click": "cmdOK"}]
    })");
    scenario.close();
    test::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QProcess host;
    host.setProcessEnvironment(bus.environment());
    host.start(QString::fromUtf8(std::getenv("QUORBEL_BINARY_DIR")) + "/bin/quorbel-host",
               {"--bus", "--scenario", scenario.fileName()});
    qint64 server = 0;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (server = bus.ownerPid(bus::ServerBusName)) > 0; }, 20000));
    QTest::qWait(1500);  // the agent is waiting by now, or the run still starting
    ::kill(pid_t(server), SIGKILL);
    ASSERT_TRUE(host.waitForFinished(10000)) << "the run outlived its server";
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 1);
    const std::string error = host.readAllStandardError().toStdString();
    EXPECT_NE(error.find("agent server"), std::string::npos) << error;
}
