#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include "KitProcess.h"
#include "bus/BusProtocol.h"

using namespace quorbel;
using test::buildPath;
using test::runProgram;
using test::withoutDisplay;

namespace {

// A bus of its own, started as an integrator would from the shipped configuration
// (<build>/share/quorbel/private-bus.conf activates the build's server), with the daemon's
// standard error kept: it is where an activated server's messages go.
class OwnBus {
  public:
    explicit OwnBus(const QProcessEnvironment& env) {
        daemon_.setProcessEnvironment(env);
        daemon_.start("dbus-daemon",
                      {"--config-file=" + buildPath("share/quorbel/private-bus.conf"), "--nofork",
                       "--print-address=1"});
        if (daemon_.waitForStarted(5000) && daemon_.waitForReadyRead(5000))
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~OwnBus() {
        QDBusConnection::disconnectFromBus("quorbel-kit-test");
        daemon_.terminate();
        if (!daemon_.waitForFinished(3000))
            daemon_.kill();
    }
    const QString& address() const { return address_; }
    QString log() { return log_.append(QString::fromUtf8(daemon_.readAllStandardError())); }

    // CreateInstance on the sphere agent's class, which activates the server.
    QDBusMessage createAgent() {
        QDBusConnection connection = QDBusConnection::connectToBus(address_, "quorbel-kit-test");
        QDBusMessage call = QDBusMessage::createMethodCall(
            bus::ServerBusName, bus::classPath("Quorbel.SphereAgent"), bus::Interface, "Invoke");
        call << QString("CreateInstance") << QVariant::fromValue(uchar(0)) << QVariantList{};
        return connection.call(call, QDBus::Block, 20000);
    }

  private:
    QProcess daemon_;
    QString address_;
    QString log_;
};

}  // namespace

// --help and wrong use are answered on a machine without a display; a run that needs one says
// so instead of aborting.
TEST(WithoutDisplayTest, theHostAnswersItsOptionsAndRefusesTheDemoWithTheReason) {
    const test::Finished help =
        runProgram(buildPath("bin/quorbel-host"), {"--help"}, withoutDisplay());
    EXPECT_FALSE(help.crashed);
    EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
    for (const char* option : {"--scenario <FILE>", "--tour <FOLDER>", "--bus", "--help"})
        EXPECT_TRUE(help.out.contains(option)) << option << " in\n" << help.out.toStdString();

    const test::Finished wrong =
        runProgram(buildPath("bin/quorbel-host"), {"--bogus"}, withoutDisplay());
    EXPECT_FALSE(wrong.crashed);
    EXPECT_NE(wrong.exitCode, 0);
    EXPECT_TRUE(wrong.err.contains("Unknown option 'bogus'")) << wrong.err.toStdString();

    const test::Finished demo = runProgram(buildPath("bin/quorbel-host"), {}, withoutDisplay());
    EXPECT_FALSE(demo.crashed) << demo.err.toStdString();
    EXPECT_EQ(demo.exitCode, 1);
    EXPECT_TRUE(demo.err.contains("quorbel-host: no display")) << demo.err.toStdString();
}

// A session bus whose activation environment has no display: creating an agent fails, and
// the daemon's log says why and what to run.
TEST(WithoutDisplayTest, anActivatedServerWithoutADisplaySaysWhyOnStandardError) {
    OwnBus bus(withoutDisplay());
    ASSERT_FALSE(bus.address().isEmpty()) << bus.log().toStdString();
    const QDBusMessage reply = bus.createAgent();
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.log().contains("quorbel-server:"); }, 10000))
        << bus.log().toStdString();
    EXPECT_TRUE(
        bus.log().contains("quorbel-server: no display: neither DISPLAY nor "
                           "WAYLAND_DISPLAY is set; run "
                           "dbus-update-activation-environment DISPLAY"))
        << bus.log().toStdString();
    EXPECT_FALSE(bus.log().contains("core dumped")) << bus.log().toStdString();
}

// The same bus with a display (here Qt's offscreen one) starts the build's server.
TEST(WithoutDisplayTest, theShippedBusConfigurationActivatesTheServer) {
    QProcessEnvironment env = withoutDisplay();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    OwnBus bus(env);
    ASSERT_FALSE(bus.address().isEmpty()) << bus.log().toStdString();
    const QDBusMessage reply = bus.createAgent();
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage)
        << reply.errorMessage().toStdString() << bus.log().toStdString();
    QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), "quorbel-kit-test");
    const uint pid = connection.interface()->servicePid(bus::ServerBusName).value();
    EXPECT_EQ(QFileInfo(QString("/proc/%1/exe").arg(pid)).canonicalFilePath(),
              QFileInfo(buildPath("bin/quorbel-server")).canonicalFilePath());
}
