/*
 * Runs a dbus-daemon of the test's own. The constructor writes a session-type configuration that
 * listens in a temporary folder and uses the chosen service folder. It then starts the daemon with
 * a prepared environment and takes the bus address from the first line the daemon prints. connect
 * and ownerPid open named connections, and the destructor closes them before it stops the daemon.
 * processEnded reads /proc to decide whether a process is gone.
 */
#include "PrivateBus.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <cstdlib>

namespace quorbel::test {

namespace {

// Absolute: the bus reads a relative folder from where its configuration file lies.
QString buildServiceDir() {
    const char* build = std::getenv("QUORBEL_BINARY_DIR");
    // Without QUORBEL_BINARY_DIR, the current folder is used as the base.
    return QDir(QString::fromUtf8(build ? build : ".")).absoluteFilePath("share/dbus-1/services");
}

QString config(const QString& socketDir, const QString& serviceDir) {
    // %1 is the folder where unix:dir lets the daemon choose its socket, and %2 is the activation
    // folder. The policy allows eavesdropping and owning any name, which a monitor such as
    // dbus-monitor needs to see the calls.
    return QString(
               R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <servicedir>%2</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
        .arg(socketDir, serviceDir);
}

}  // namespace

PrivateBus::PrivateBus(const QProcessEnvironment& extra, const QString& serviceDir) {
    // A runtime folder of the bus's own (the user's alone, as the direct route requires), for
    // this process and every program on the bus.
    runtimeDir_ = dir_.filePath("run");
    QDir().mkpath(runtimeDir_);
    // The folder is owner-only, and qputenv changes this whole process's environment, not only the
    // daemon's.
    QFile::setPermissions(runtimeDir_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir_));
    const QString configFile = dir_.filePath("bus.conf");
    QFile file(configFile);
    // If the configuration cannot be written or the daemon fails to start, address_ stays empty,
    // so isRunning reports false.
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(config(dir_.path(), serviceDir.isEmpty() ? buildServiceDir() : serviceDir).toUtf8());
    file.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", runtimeDir_);
    // extra is inserted last, so its variables override the offscreen platform and the runtime
    // folder.
    env.insert(extra);
    daemon_.setProcessEnvironment(env);
    daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemon_.setProgram("dbus-daemon");
    // --nofork keeps the daemon a child process that terminate can reach, and --print-address=1
    // writes the address to standard output.
    daemon_.setArguments({"--config-file=" + configFile, "--nofork", "--print-address=1"});
    daemon_.start();
    if (!daemon_.waitForStarted(5000))
        return;
    // This waits in 5 s steps until a whole line is available or no more output arrives.
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(5000)) {
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
    // The connections are closed before the daemon goes away.
    for (const QString& name : connections_) QDBusConnection::disconnectFromBus(name);
    daemon_.terminate();
    // The daemon gets 3 s to obey SIGTERM before it is killed.
    if (!daemon_.waitForFinished(3000))
        daemon_.kill();
}

QDBusConnection PrivateBus::connect(const QString& name) {
    connections_.append(name);
    return QDBusConnection::connectToBus(address_, name);
}

QProcessEnvironment PrivateBus::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", address_);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", runtimeDir_);
    return env;
}

qint64 PrivateBus::ownerPid(const QString& name) {
    // Each call appends "quorbel-probe" to connections_ again, and Qt returns the already-open
    // connection for a repeated name.
    QDBusConnection probe = connect("quorbel-probe");
    const QDBusReply<uint> pid = probe.interface()->servicePid(name);
    // An invalid reply, such as for a name with no owner, becomes 0.
    return pid.isValid() ? qint64(pid.value()) : 0;
}

bool processEnded(qint64 pid) {
    QFile stat(QString("/proc/%1/stat").arg(pid));
    // A missing stat file means that no process has this pid any more.
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // "pid (comm) state ...": the state follows the command's closing parenthesis.
    const QByteArray text = stat.readAll();
    // The last ')' is used because the command name may contain ')' itself. For "42 (a) b) Z 1",
    // close falls on the second ')', and the byte two places past it is 'Z'.
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) == "Z";
}

}  // namespace quorbel::test
