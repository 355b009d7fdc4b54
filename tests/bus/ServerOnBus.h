#pragma once

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <memory>

#include "AgentTestEnvironment.h"
#include "HostModel.h"
#include "PrivateBus.h"
#include "ReferenceHost.h"
#include "agent/AgentClasses.h"
#include "bus/BusHost.h"
#include "bus/BusProtocol.h"

namespace quorbel::test {

// The reference host in this process, the agents in quorbel-server, which the private bus
// starts by activation when the first agent is created.
class ServerOnBus : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(bus.isRunning());
        ASSERT_TRUE(busHost.isReady()) << busHost.error().toStdString();
    }

    bool serverRunning() {
        return connection.interface()->isServiceRegistered(bus::ServerBusName).value();
    }

    AgentTestEnvironment environment;  // the registry the server reads, by inheritance
    PrivateBus bus;
    QDBusConnection connection = bus.connect("quorbel-test-host");
    std::shared_ptr<HostModel> model = std::make_shared<HostModel>();
    ReferenceHost host{model};
    bus::BusHost busHost{connection, referenceHostProgIds(model->config), agentProgIds()};
};

}  // namespace quorbel::test
