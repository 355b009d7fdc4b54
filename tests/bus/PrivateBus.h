#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace quorbel::test {

// A dbus-daemon of the test's own on a private address, never the user's session bus. Its
// service directory is the build's unless another is given, so creating an agent activates
// <build>/bin/quorbel-server, which inherits the daemon's environment (offscreen platform, the
// given extra variables).
class PrivateBus {
  public:
    explicit PrivateBus(const QProcessEnvironment& extra = {}, const QString& serviceDir = {});
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool isRunning() const { return !address_.isEmpty(); }
    const QString& address() const { return address_; }
    // A new connection of this process to the bus, under a connection name of its own.
    QDBusConnection connect(const QString& name);
    // The environment for a program that is to use this bus as its session bus (and the bus's
    // runtime folder, which this process uses too).
    QProcessEnvironment environment() const;
    // The process id of the owner of a bus name, 0 when the name has no owner.
    qint64 ownerPid(const QString& name);

  private:
    QTemporaryDir dir_;
    QString runtimeDir_;
    QProcess daemon_;
    QString address_;
    QStringList connections_;
};

// Whether the process has ended (gone, or a zombie its parent has not reaped yet: a service the
// bus started is reparented and reaped late).
bool processEnded(qint64 pid);

}  // namespace quorbel::test
