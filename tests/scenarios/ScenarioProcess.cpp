/*
 * Starts the built host program from the folder named by QUORBEL_BINARY_DIR with the given
 * arguments, optionally under a chosen LC_ALL, and returns its exit code and both output streams
 * as a ScenarioRun.
 */
#include "ScenarioProcess.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <cstdlib>

namespace quorbel::test {

QString quorbelHost() {
    return QString::fromLocal8Bit(std::getenv("QUORBEL_BINARY_DIR")) + "/bin/quorbel-host";
}

ScenarioRun runQuorbelHost(const QStringList& arguments, int timeoutMs,
                           const QString& processLocale) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!processLocale.isEmpty())
        env.insert("LC_ALL", processLocale);
    // The runner must choose the headless platform by itself.
    env.remove("QT_QPA_PLATFORM");
    process.setProcessEnvironment(env);
    process.start(quorbelHost(), arguments);
    ScenarioRun run;
    // On timeout the process is killed and reaped; the run keeps exitCode -1, empty out and only a
    // timeout message in err.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        run.err = "quorbel-host did not end in time";
        return run;
    }
    // A crash gives -1 instead of the value exitCode would report for it.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

}  // namespace quorbel::test
