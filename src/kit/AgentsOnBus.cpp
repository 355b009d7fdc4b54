/*
 * Keeps a BusHost on the session bus behind a private struct; it serves the host's ProgIDs and the
 * agents' ProgIDs, and both status calls read straight from it.
 */
#include "kit/AgentsOnBus.h"

#include <QDBusConnection>

#include "agent/AgentClasses.h"
#include "bus/BusHost.h"

namespace quorbel {

struct AgentsOnBus::Private {
    bus::BusHost host;
};

AgentsOnBus::AgentsOnBus(const std::vector<std::string>& hostProgIds)
    : d_(new Private{{QDBusConnection::sessionBus(), hostProgIds, agentProgIds()}}) {}

AgentsOnBus::~AgentsOnBus() = default;

bool AgentsOnBus::isReady() const {
    return d_->host.isReady();
}

std::string AgentsOnBus::error() const {
    return d_->host.error().toStdString();
}

}  // namespace quorbel
