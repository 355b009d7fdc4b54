#include "server/ServerLifetime.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include "bus/BusBridge.h"
#include "bus/BusProtocol.h"

namespace quorbel {

namespace {
constexpr int LeaveDelayMs = 20;
constexpr int BusCheckMs = 1000;
}  // namespace

ServerLifetime::ServerLifetime(bus::BusBridge& bridge, int startGraceMs) : bridge_(bridge) {
    // Checked from the event loop: the release that empties the table is still being handled.
    connect(&bridge_, &bus::BusBridge::activityChanged, this,
            [this] { QTimer::singleShot(0, this, &ServerLifetime::check); });
    startGrace_.setSingleShot(true);
    connect(&startGrace_, &QTimer::timeout, this, [this] {
        if (!served_)
            QCoreApplication::exit(0);
    });
    startGrace_.start(startGraceMs);
    connect(&busCheck_, &QTimer::timeout, this, [this] {
        if (!bridge_.connection().isConnected())
            QCoreApplication::exit(1);
    });
    busCheck_.start(BusCheckMs);
}

void ServerLifetime::check() {
    if (bridge_.exportedObjects() > 0) {
        served_ = true;
        return;
    }
    if (!served_ || bridge_.callsInFlight() != 0 || leaving_)
        return;
    // The name goes first, so that the next creation starts a new server; one already on its
    // way here is still served, and then this server stays.
    leaving_ = true;
    QDBusConnection connection = bridge_.connection();
    connection.unregisterService(bus::ServerBusName);
    QTimer::singleShot(LeaveDelayMs, this, [this] {
        leaving_ = false;
        QDBusConnection connection = bridge_.connection();
        if (bridge_.exportedObjects() == 0 && bridge_.callsInFlight() == 0)
            QCoreApplication::exit(0);
        else
            connection.registerService(bus::ServerBusName);
    });
}

}  // namespace quorbel
