#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "AgentTestEnvironment.h"
#include "KitProcess.h"
#include "OffscreenScreen.h"
#include "PrivateBus.h"

using namespace quorbel;
using test::buildPath;
using test::runProgram;
using test::sourcePath;

namespace {

QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

struct Screen {
    int width;
    int height;
    bool asksContextServer;
};
const Screen Screens[] = {{640, 480, false}, {800, 600, false}, {1280, 1024, true}};

// The C++ example host (examples/host-cpp) as an integrator builds it: the build installed
// into a fresh prefix, the example configured against that prefix alone and built there.
class CppHostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(work.isValid());
        const auto env = QProcessEnvironment::systemEnvironment();
        const test::Finished install = runProgram(
            QUORBEL_CMAKE_COMMAND, {"--install", buildPath(""), "--prefix", prefix()}, env, 120000);
        ASSERT_EQ(install.exitCode, 0) << install.out.toStdString() << install.err.toStdString();

        QStringList configure{"-S",
                              sourcePath("examples/host-cpp"),
                              "-B",
                              work.filePath("build"),
                              "-DCMAKE_PREFIX_PATH=" + prefix(),
                              "-DCMAKE_BUILD_TYPE=Release"};
        if (!QStandardPaths::findExecutable("ccache").isEmpty())
            configure << "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache";
        const test::Finished configured = runProgram(QUORBEL_CMAKE_COMMAND, configure, env);
        ASSERT_EQ(configured.exitCode, 0)
            << configured.out.toStdString() << configured.err.toStdString();
        const test::Finished built = runProgram(
            QUORBEL_CMAKE_COMMAND, {"--build", work.filePath("build"), "-j2"}, env, 240000);
        ASSERT_EQ(built.exitCode, 0) << built.out.toStdString() << built.err.toStdString();

        // The report's layout: the operator's defaults, loaded as docs/bus-setup.md says.
        const test::Finished reg =
            runProgram(prefix() + "/bin/quorbel-reg",
                       {"import", prefix() + "/share/quorbel/report-defaults.reg"});
        ASSERT_EQ(reg.exitCode, 0) << reg.err.toStdString();
    }

    QString prefix() const { return work.filePath("prefix"); }

    // The environment of the process that shows the dialogs: an offscreen screen of the given
    // size and the operator (a plug-in Qt loads), who clicks OK in the sphere dialog, names the
    // feature BALL1 in the report and clicks OK there.
    QProcessEnvironment dialogEnvironment(const Screen& screen) {
        EXPECT_TRUE(
            test::WriteOffscreenScreen(work.filePath("screen.json"), screen.width, screen.height));
        const QJsonArray steps{
            QJsonObject{{"dialog", "FormConstructSphere"}, {"click", "cmdOK"}},
            QJsonObject{
                {"dialog", "FormInspectionRpt"}, {"type", "txtFeatureName"}, {"text", "BALL1"}},
            QJsonObject{{"dialog", "FormInspectionRpt"}, {"click", "cmdOK"}}};
        QFile::remove(operatorLog());
        EXPECT_TRUE(test::WriteJson(work.filePath("operator.json"),
                                    {{"log", operatorLog()}, {"steps", steps}}));
        QProcessEnvironment env;
        // Qt 6.4's offscreen platform takes its screens from a file.
        env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + work.filePath("screen.json"));
        env.insert("QT_PLUGIN_PATH", buildPath("testplugins"));
        env.insert("QT_QPA_GENERIC_PLUGINS", "quorbeloperator:" + work.filePath("operator.json"));
        return env;
    }
    QString operatorLog() const { return work.filePath("operator.log"); }

    // Runs the example to its end and checks the construction it carried through; returns
    // what the example printed.
    QString expectSphereConstructed(const Screen& screen, const QStringList& options,
                                    const QProcessEnvironment& env) {
        const test::Finished run =
            runProgram(work.filePath("build/quorbel-host-example"), options, env, 90000);
        const QString log = readText(operatorLog());
        EXPECT_EQ(run.exitCode, 0)
            << run.out.toStdString() << run.err.toStdString() << log.toStdString();
        EXPECT_TRUE(log.contains(QString("screen %1x%2").arg(screen.width).arg(screen.height)))
            << log.toStdString();
        EXPECT_TRUE(log.contains("done")) << log.toStdString();
        EXPECT_FALSE(log.contains("unexpected")) << log.toStdString();

        // The sphere through the example's four points of a 20 mm ball about (30, 40, 0), named
        // as the operator typed, with the report format of the shipped defaults.
        const QStringList expected{
            "CB INTERNAL",      "BM INTERNAL,PNT4", "BM INTERNAL,PNT3",
            "BM INTERNAL,PNT2", "BM INTERNAL,PNT1", "CM OFF",
            "BS INTERNAL",      "SF BALL1",         "RP %?#!ANPMDO:X,Y,Z,DI,FM"};
        QStringList handedOver;
        for (const QString& line : run.out.split('\n'))
            if (line.startsWith("element "))
                handedOver << line.mid(8);
        EXPECT_EQ(handedOver, QStringList({"3", "ConstructBALL1"}) + expected)
            << run.out.toStdString();
        for (const QString& instruction : expected)
            EXPECT_TRUE(run.out.contains("posted " + instruction + " S0=0\n"))
                << instruction.toStdString();
        EXPECT_EQ(run.out.contains("context asked Lumbrel\\Online"), screen.asksContextServer)
            << run.out.toStdString();
        return run.out;
    }

    test::AgentTestEnvironment environment;
    QTemporaryDir work;
};

}  // namespace

TEST_F(CppHostTest, constructsASphereInItsOwnProcessOnEachScreen) {
    for (const Screen& screen : Screens) {
        SCOPED_TRACE(screen.width);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(dialogEnvironment(screen));
        // The report in this process draws with the example's own graph library.
        EXPECT_TRUE(expectSphereConstructed(screen, {}, env).contains("graph drawn\n"));
    }
}

TEST_F(CppHostTest, constructsASphereThroughTheInstalledServerOnEachScreen) {
    for (const Screen& screen : Screens) {
        SCOPED_TRACE(screen.width);
        // The bus activates the installed server, which shows the dialogs.
        test::PrivateBus bus(dialogEnvironment(screen), prefix() + "/share/dbus-1/services");
        ASSERT_TRUE(bus.isRunning());
        expectSphereConstructed(screen, {"--bus"}, bus.environment());
    }
}
