#pragma once

#include <dbus/dbus.h>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace quorbel::bus {

class DirectConnection;
class LoopWatches;

// A listening socket for direct connections, served on the thread that made it. It admits only
// processes of this user (libdbus's EXTERNAL authentication, never an anonymous peer).
class DirectServer : public QObject {
    Q_OBJECT
  public:
    ~DirectServer() override;

    // Listens on address; nullptr and why when that fails.
    static std::unique_ptr<DirectServer> listen(const QString& address, QString& why);

    // The address peers connect to, with the server's id.
    QString address() const;

    std::function<void(std::unique_ptr<DirectConnection>)> onConnection;

  private:
    explicit DirectServer(DBusServer* server);
    static void accepted(DBusServer*, DBusConnection* connection, void* self);
    static dbus_bool_t isThisUser(DBusConnection*, unsigned long uid, void*);

    DBusServer* server_;
    std::unique_ptr<LoopWatches> watches_;
};

}  // namespace quorbel::bus
