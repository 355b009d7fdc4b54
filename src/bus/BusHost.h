#pragma once

#include <QDBusConnection>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "bus/BusBridge.h"

namespace quorbel::bus {

// Makes this process the host on the bus: it owns org.quorbel.Host and serves the class
// factories of its own classes (the agents create those there), and the agent ProgIDs are
// registered with the class registry as classes of quorbel-server, which bus activation starts.
class BusHost {
  public:
    BusHost(const QDBusConnection& connection, const std::vector<std::string>& hostProgIds,
            const std::vector<std::string>& agentProgIds);
    ~BusHost();
    BusHost(const BusHost&) = delete;
    BusHost& operator=(const BusHost&) = delete;

    // False when the bus or the host's bus name was not to be had; error() says why.
    bool isReady() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }
    BusBridge& bridge() { return *bridge_; }

  private:
    QDBusConnection connection_;
    std::unique_ptr<BusBridge> bridge_;
    std::vector<std::string> agentProgIds_;
    QString error_;
};

}  // namespace quorbel::bus
