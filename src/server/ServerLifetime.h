#pragma once

#include <QObject>
#include <QTimer>

namespace quorbel::bus {
class BusBridge;
}

namespace quorbel {

// Ends the server once it has nothing left to do: the last object a peer held has been released
// and no call is in flight. A server that was started but never asked for an object ends after
// a grace period, so that an activation whose caller died leaves nothing running; a server whose
// bus went away ends too.
class ServerLifetime : public QObject {
    Q_OBJECT
  public:
    explicit ServerLifetime(bus::BusBridge& bridge, int startGraceMs = 30000);

  private:
    void check();

    bus::BusBridge& bridge_;
    bool served_ = false;
    bool leaving_ = false;
    QTimer startGrace_;
    QTimer busCheck_;
};

}  // namespace quorbel
