#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <cstdlib>

namespace {

const QString SkipMark = QStringLiteral("[  SKIPPED ]");

struct ProbeRun {
    int exitCode;
    QString output;
};

// Runs a suite whose one test skips, with `variables` set and neither policy variable inherited.
ProbeRun runProbe(const QStringList& variables) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("CI");
    environment.remove("QUORBEL_NO_SKIPS");
    for (const QString& variable : variables)
        environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QString::fromUtf8(std::getenv("QUORBEL_BINARY_DIR")) + "/bin/skip_policy_probe");
    if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit)
        return {-1, probe.errorString()};
    return {probe.exitCode(), QString::fromUtf8(probe.readAll())};
}

// The probe's output as this test may print it: CTest takes a test whose output shows gtest's
// skip mark for skipped, whatever its exit status.
std::string printable(const QString& output) {
    return QString(output).replace(SkipMark, "[ skip mark ]").toStdString();
}

}  // namespace

TEST(SkipPolicy, aSkipFailsTheRunWhereTheMachineWasBootstrapped) {
    const struct {
        QStringList variables;
        int exitCode;
    } cases[] = {
        {{}, 0},      {{"CI=true"}, 1}, {{"QUORBEL_NO_SKIPS=1"}, 1}, {{"QUORBEL_NO_SKIPS=0"}, 0},
        {{"CI="}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variables.join(' ').toStdString());
        const ProbeRun run = runProbe(c.variables);
        EXPECT_EQ(run.exitCode, c.exitCode) << printable(run.output);
        if (c.exitCode == 0) {
            EXPECT_TRUE(run.output.contains(SkipMark + " SkipPolicyProbe.skips"))
                << printable(run.output);
        } else {
            EXPECT_TRUE(run.output.contains("this run allows no skip")) << printable(run.output);
            EXPECT_FALSE(run.output.contains(SkipMark)) << printable(run.output);
        }
    }
}
