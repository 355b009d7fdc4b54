#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <map>

namespace quorbel {

// An agent server program (beside this one) started directly, with an environment of its own
// (the run's registry store, the offscreen platform), instead of by bus activation: changing the
// bus's activation environment would change it for every service that bus starts later. The
// server ends on its own once its host has released everything; going away, this waits a little
// for that.
class AgentServerProcess {
  public:
    AgentServerProcess(const QString& program, const std::map<QString, QString>& environment);
    ~AgentServerProcess();
    AgentServerProcess(const AgentServerProcess&) = delete;
    AgentServerProcess& operator=(const AgentServerProcess&) = delete;

    // Starts the server and waits until it owns the server's bus name; ScenarioError when it
    // does not (another server already owns it, the program is missing).
    void start(const QDBusConnection& connection);

  private:
    QProcess process_;
};

}  // namespace quorbel
