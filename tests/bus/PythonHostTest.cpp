#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "AgentTestEnvironment.h"
#include "OffscreenScreen.h"
#include "PrivateBus.h"
#include "bus/BusProtocol.h"

using namespace quorbel;

namespace {

constexpr const char* Python = "/usr/bin/python3";

QString sourcePath(const QString& file) {
    return QString::fromUtf8(std::getenv("QUORBEL_SOURCE_DIR")) + "/" + file;
}
QString buildPath(const QString& file) {
    return QString::fromUtf8(std::getenv("QUORBEL_BINARY_DIR")) + "/" + file;
}

// The vendor's example host (docs/bus.md), run against quorbel-server on a private bus.
class PythonHostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!QFile::exists(Python) ||
            QProcess::execute(Python, {"-c", "import dbus, gi.repository.GLib"}) != 0)
            GTEST_SKIP() << "python3-dbus is not installed (scripts/bootstrap installs it)";
    }
    void TearDown() override {
        if (host.state() != QProcess::NotRunning) {
            host.kill();
            host.waitForFinished();
        }
    }

    // The bus, whose activated servers get `serverEnvironment` on top of the offscreen platform.
    void startBus(const QProcessEnvironment& serverEnvironment = {}) {
        bus.emplace(serverEnvironment);
        ASSERT_TRUE(bus->isRunning());
        connection = bus->connect("quorbel-test-watch");
        host.setProcessEnvironment(bus->environment());
        host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    void start(const QStringList& options) {
        host.start(Python, QStringList{sourcePath("examples/bus/minimal_host.py")} + options);
    }
    bool waitForLine(const QString& line, int milliseconds = 20000) {
        return QTest::qWaitFor(
            [&] { return output.append(host.readAllStandardOutput()).contains(line.toUtf8()); },
            milliseconds);
    }
    bool serverRunning() {
        return connection->interface()->isServiceRegistered(bus::ServerBusName).value();
    }

    test::AgentTestEnvironment environment;
    std::optional<test::PrivateBus> bus;
    std::optional<QDBusConnection> connection;
    QProcess host;
    QByteArray output;
};

}  // namespace

// Each agent by its ProgID: the bus starts the server, the agent opens its dialog (which may
// create the host's common data and feature library through the example's class factories),
// answers Initialize with True and sends an instruction that the example completes.
class PythonHostEachAgent : public PythonHostTest,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(PythonHostEachAgent, createsTheAgentByActivationAndDrivesAnInstruction) {
    startBus();
    start({"--progid", GetParam(), "--send", "CB INTERNAL"});
    ASSERT_TRUE(waitForLine("sent True")) << output.toStdString();
    EXPECT_TRUE(output.contains("agent :")) << output.toStdString();
    EXPECT_TRUE(output.contains("initialized True")) << output.toStdString();
    EXPECT_TRUE(output.contains("posted CB INTERNAL S0=0")) << output.toStdString();
    EXPECT_TRUE(serverRunning());
}

// The nine classes a host can create, as the installation publishes them.
INSTANTIATE_TEST_SUITE_P(Agents, PythonHostEachAgent,
                         ::testing::Values("Quorbel.CircleAgent", "Quorbel.PointAgent",
                                           "Quorbel.PlaneAgent", "Quorbel.WidthAgent",
                                           "Quorbel.ConeAgent", "Quorbel.EllipseAgent",
                                           "Quorbel.CylinderAgent", "Quorbel.LineAgent",
                                           "Quorbel.SphereAgent"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(8);
                         });

TEST_F(PythonHostTest, aHostKilledDuringAWaitEndsTheAgentAndTheServer) {
    startBus();
    start({"--send", "CB INTERNAL", "--never-complete"});
    ASSERT_TRUE(waitForLine("posted CB INTERNAL")) << output.toStdString();
    const qint64 server = bus->ownerPid(bus::ServerBusName);
    ASSERT_GT(server, 0);
    // The server gives up its name once the agent has ended, and then ends itself.
    QDBusServiceWatcher watcher(bus::ServerBusName, *connection,
                                QDBusServiceWatcher::WatchForUnregistration);
    bool released = false;
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, [&] { released = true; });
    host.kill();
    EXPECT_TRUE(QTest::qWaitFor([&] { return released; }, 5000)) << "the agent never ended";
    EXPECT_TRUE(QTest::qWaitFor([&] { return test::processEnded(server); }, 5000))
        << "the server is still running";
}

// A whole construction on screens of several sizes. On a screen neither 640 nor 800 pixels
// wide every dialog asks the host's context server for a light-edition context, first online,
// then offline; the example has none. The operator (a plug-in Qt loads into the server) clicks
// OK in the sphere dialog, names the feature BALL1 in the report and clicks OK there.
struct Screen {
    int width;
    int height;
    bool asksContextServer;
};

class PythonHostOnScreen : public PythonHostTest, public ::testing::WithParamInterface<Screen> {
  protected:
    void SetUp() override {
        PythonHostTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(folder.isValid());
        // The report's layout comes from the operator's defaults, loaded as an integrator
        // would (docs/bus-setup.md).
        QProcess reg;
        reg.setProcessChannelMode(QProcess::MergedChannels);
        reg.start(buildPath("bin/quorbel-reg"),
                  {"import", sourcePath("resources/settings/report-defaults.reg")});
        ASSERT_TRUE(reg.waitForFinished(20000) && reg.exitCode() == 0)
            << reg.readAll().toStdString();

        const Screen screen = GetParam();
        ASSERT_TRUE(test::WriteOffscreenScreen(folder.filePath("screen.json"), screen.width,
                                               screen.height));
        const QJsonArray steps{
            QJsonObject{{"dialog", "FormConstructSphere"}, {"click", "cmdOK"}},
            QJsonObject{
                {"dialog", "FormInspectionRpt"}, {"type", "txtFeatureName"}, {"text", "BALL1"}},
            QJsonObject{{"dialog", "FormInspectionRpt"}, {"click", "cmdOK"}}};
        ASSERT_TRUE(test::WriteJson(folder.filePath("operator.json"),
                                    {{"log", folder.filePath("operator.log")}, {"steps", steps}}));

        QProcessEnvironment server;
        // Qt 6.4's offscreen platform takes its screens from a file; "size=" is ignored.
        server.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + folder.filePath("screen.json"));
        server.insert("QT_PLUGIN_PATH", buildPath("testplugins"));
        server.insert("QT_QPA_GENERIC_PLUGINS",
                      "quorbeloperator:" + folder.filePath("operator.json"));
        startBus(server);
    }

    QString operatorLog() {
        QFile log(folder.filePath("operator.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    QTemporaryDir folder;
};

TEST_P(PythonHostOnScreen, carriesASphereThroughTheReportToItsInstructionList) {
    const Screen screen = GetParam();
    start({});
    // Until the list is handed over, or the run cannot get there (an unexpected message, the
    // host gone).
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            output.append(host.readAllStandardOutput());
            return output.contains("handed over") || host.state() == QProcess::NotRunning ||
                   operatorLog().contains("unexpected");
        },
        60000))
        << "neither handed over nor ended: " << output.toStdString();
    ASSERT_TRUE(output.contains("handed over"))
        << output.toStdString() << operatorLog().toStdString();
    ASSERT_TRUE(host.waitForFinished(20000)) << "the host did not end after the construction";
    EXPECT_EQ(host.exitCode(), 0);
    output.append(host.readAllStandardOutput());
    const QString log = operatorLog();
    EXPECT_TRUE(log.contains(QString("screen %1x%2").arg(screen.width).arg(screen.height)))
        << log.toStdString();
    EXPECT_FALSE(log.contains("unexpected")) << log.toStdString();
    EXPECT_TRUE(log.contains("done")) << log.toStdString();

    // The sphere through the example's four points of a 20 mm ball about (30, 40, 0): the
    // newest four points in the buffer, the fit, the name the operator typed, and the report
    // format of the shipped defaults (columns A,N,P,M,D,O; sphere rows X,Y,Z,DI,FM).
    const QStringList expected{"CB INTERNAL",      "BM INTERNAL,PNT4", "BM INTERNAL,PNT3",
                               "BM INTERNAL,PNT2", "BM INTERNAL,PNT1", "CM OFF",
                               "BS INTERNAL",      "SF BALL1",         "RP %?#!ANPMDO:X,Y,Z,DI,FM"};
    QJsonArray list{3, "ConstructBALL1"};
    for (const QString& instruction : expected) list.append(instruction);
    const qsizetype at = output.indexOf("handed over ") + 12;
    const QJsonDocument handedOver =
        QJsonDocument::fromJson(output.mid(at, output.indexOf('\n', at) - at));
    EXPECT_EQ(handedOver.array(), list) << output.toStdString();
    EXPECT_TRUE(output.contains("stored BALL1 type 7 at (30, 40, 0) diameter 20"))
        << output.toStdString();
    for (const QString& instruction : expected)
        EXPECT_TRUE(output.contains(("posted " + instruction + " S0=0\n").toUtf8()))
            << instruction.toStdString();

    const bool asked = output.contains("context asked Lumbrel\\Online");
    EXPECT_EQ(asked, screen.asksContextServer) << output.toStdString();
    EXPECT_EQ(output.contains("context asked Lumbrel\\Offline"), screen.asksContextServer);
}

INSTANTIATE_TEST_SUITE_P(Screens, PythonHostOnScreen,
                         ::testing::Values(Screen{640, 480, false}, Screen{800, 600, false},
                                           Screen{1280, 1024, true}),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             return std::to_string(info.param.width) + "px";
                         });
