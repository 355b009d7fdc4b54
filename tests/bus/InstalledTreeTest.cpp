/*
 * Installs the build with cmake into a temporary prefix and reads the installed activation file to
 * find the server it names. It then checks that the server and the listed files sit in the same
 * folder. Next it starts a private bus on the installed service folder and lets the reference host
 * start an agent, which makes the bus activate a server. The test compares the name owner's /proc
 * executable with the installed server. Order matters: the install must finish before the bus
 * reads that folder, and the owner can only be looked up after startAgent has caused activation.
 */
#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "AgentTestEnvironment.h"
#include "HostModel.h"
#include "PrivateBus.h"
#include "ReferenceHost.h"
#include "agent/AgentClasses.h"
#include "bus/BusHost.h"
#include "bus/BusProtocol.h"

using namespace quorbel;

namespace {

// The Exec line of an activation file, empty when it has none.
QString execOf(const QString& serviceFile) {
    QFile file(serviceFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // MultilineOption lets ^ and $ match at every line, so the Exec= key is found wherever it
    // sits, and the first such line wins.
    const QRegularExpressionMatch m =
        QRegularExpression("^Exec=(.*)$", QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(file.readAll()));
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

}  // namespace

// `cmake --install` into a fresh prefix gives a tree that works on its own: a bus whose service
// folder is the installed one starts the installed server (not the build's), which finds its
// string tables and help files beside it and runs an agent through an instruction.
TEST(InstalledTreeTest, aBusWithTheInstalledServiceFolderStartsTheInstalledServer) {
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    // MergedChannels puts cmake's error output into readAll, so a failed install shows it in the
    // assertion message.
    install.start(QUORBEL_CMAKE_COMMAND,
                  {"--install", QString::fromUtf8(std::getenv("QUORBEL_BINARY_DIR")), "--prefix",
                   prefix.path()});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();

    const QString serviceDir = prefix.filePath("share/dbus-1/services");
    const QString server = execOf(serviceDir + "/org.quorbel.Quorbel.service");
    // A service file that still names the build's server fails here, not later at activation.
    ASSERT_TRUE(server.startsWith(prefix.path() + "/")) << server.toStdString();
    const QFileInfo serverFile(server);
    ASSERT_TRUE(serverFile.isExecutable()) << server.toStdString();
    const QDir programDir = serverFile.dir();
    for (const char* file : {"libLodrane.so", "quorbel-host", "ENU110000.str", "ENUHV.chm"})
        EXPECT_TRUE(programDir.exists(file)) << file << " is not beside the server";

    test::AgentTestEnvironment environment;
    // Passing the installed service folder replaces the build's folder that PrivateBus uses by
    // default.
    test::PrivateBus bus({}, serviceDir);
    ASSERT_TRUE(bus.isRunning());
    QDBusConnection connection = bus.connect("quorbel-test-installed");
    auto model = std::make_shared<HostModel>();
    ReferenceHost host{model};
    std::vector<std::string> agents;
    for (const AgentClass& c : agentClasses()) agents.push_back(c.progId);
    std::vector<std::string> hostClasses{"Tavrine.Tavrine", "QUESSOR.QUESSOR",
                                         "Brennoch.Application"};
    for (const std::string& id : model->config.measuringAgentProgIds) hostClasses.push_back(id);
    bus::BusHost busHost{connection, hostClasses, agents};
    ASSERT_TRUE(busHost.isReady()) << busHost.error().toStdString();

    ASSERT_TRUE(host.startAgent("Quorbel.SphereAgent", "/MEASURE=Tressik.Measure"));
    // A result of 0 would mean that nothing owns the server name, so the comparison below would be
    // meaningless.
    const qint64 pid = bus.ownerPid(bus::ServerBusName);
    ASSERT_GT(pid, 0);
    // /proc/<pid>/exe resolves to the running binary, so the canonical paths tell the installed
    // server apart from the build's copy.
    EXPECT_EQ(QFileInfo(QString("/proc/%1/exe").arg(pid)).canonicalFilePath(),
              serverFile.canonicalFilePath());
    EXPECT_TRUE(host.callAgent("InternalSendCommand", {Variant("CB INTERNAL")}).toBool());
    EXPECT_EQ(model->postedTexts(), std::vector<std::string>{"CB INTERNAL"});

    host.callAgent("Terminate");
    host.releaseAgent();
    // processEnded also counts a zombie as ended, since the bus reaps the server late.
    EXPECT_TRUE(QTest::qWaitFor([&] { return test::processEnded(pid); }, 5000))
        << "the installed server did not end after its last agent";
}
