/*
 * Starts an agent server as a child process with the system environment plus extra variables. It
 * then polls the session bus until the owner of the server's bus name is this child. It throws
 * ScenarioError on a failed start, an early exit or a timeout. On destruction it waits up to five
 * seconds for the server to end by itself, then terminates it and finally kills it.
 */
#include "AgentServerProcess.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTimer>

#include "Scenario.h"
#include "bus/BusProtocol.h"

namespace quorbel {

namespace {
constexpr int StartTimeoutMs = 20000;
constexpr int EndTimeoutMs = 5000;
}  // namespace

AgentServerProcess::AgentServerProcess(const QString& program,
                                       const std::map<QString, QString>& environment) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : environment) env.insert(name, value);
    process_.setProcessEnvironment(env);
    process_.setProgram(QCoreApplication::applicationDirPath() + "/" + program);
    // The host's standard output carries the transcript.
    process_.setStandardOutputFile(QProcess::nullDevice());
    // Standard error is forwarded to this process's standard error.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

AgentServerProcess::~AgentServerProcess() {
    if (process_.state() == QProcess::NotRunning)
        return;
    // The host's releases leave from the event loop; the server ends after the last one.
    QEventLoop loop;
    QObject::connect(&process_, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(EndTimeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(EndTimeoutMs))
            process_.kill();
    }
}

void AgentServerProcess::start(const QDBusConnection& connection) {
    const QString name = QFileInfo(process_.program()).fileName();
    process_.start();
    if (!process_.waitForStarted(StartTimeoutMs))
        throw ScenarioError("bus",
                            QString("%1 did not start: %2").arg(name, process_.errorString()));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < StartTimeoutMs && process_.state() == QProcess::Running) {
        const QDBusReply<uint> owner = connection.interface()->servicePid(bus::ServerBusName);
        // Comparing the owner's PID rules out another server that already holds the name.
        if (owner.isValid() && qint64(owner.value()) == process_.processId())
            return;
        // Waits up to 20 ms between polls; if the child exits, the loop ends.
        process_.waitForFinished(20);
    }
    throw ScenarioError("bus", QString("%1 did not take the bus name %2 (is another agent server "
                                       "running on this bus?)")
                                   .arg(name, bus::ServerBusName));
}

}  // namespace quorbel
