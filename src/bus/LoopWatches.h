#pragma once

#include <dbus/dbus.h>
#include <QObject>
#include <functional>
#include <map>

class QSocketNotifier;
class QTimer;

namespace quorbel::bus {

// Serves libdbus's sockets and timers of one connection or listening socket from the event loop
// of the thread that made it, so that a message is read, handled and answered on that thread
// without passing through another one.
class LoopWatches : public QObject {
    Q_OBJECT
  public:
    // afterActivity runs after libdbus has handled a socket or a timer (the connection then
    // dispatches what it has read).
    explicit LoopWatches(std::function<void()> afterActivity);
    ~LoopWatches() override;

    void serve(DBusConnection* connection);
    void serve(DBusServer* server);

  private:
    static dbus_bool_t addWatch(DBusWatch* watch, void* self);
    static void removeWatch(DBusWatch* watch, void* self);
    static void toggleWatch(DBusWatch* watch, void* self);
    static dbus_bool_t addTimeout(DBusTimeout* timeout, void* self);
    static void removeTimeout(DBusTimeout* timeout, void* self);
    static void toggleTimeout(DBusTimeout* timeout, void* self);

    void handle(DBusWatch* watch, unsigned int condition);

    std::function<void()> afterActivity_;
    std::map<DBusWatch*, QSocketNotifier*> watches_;
    std::map<DBusTimeout*, QTimer*> timeouts_;
};

}  // namespace quorbel::bus
