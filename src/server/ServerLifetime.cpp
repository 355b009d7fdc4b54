#include "server/ServerLifetime.h"

#include <QCoreApplication>

#include "bus/BusBridge.h"

namespace quorbel {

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
    busCheck_.start(1000);
}

void ServerLifetime::check() {
    if (bridge_.exportedObjects() > 0) {
        served_ = true;
        return;
    }
    if (served_ && bridge_.callsInFlight() == 0)
        QCoreApplication::exit(0);
}

}  // namespace quorbel
