#pragma once

#include <dbus/dbus.h>
#include <sys/types.h>
#include <QObject>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "bus/DirectMessage.h"

namespace quorbel::bus {

class LoopWatches;

// A call sent on a direct connection, until its reply arrives or the connection closes.
struct DirectPendingCall {
    bool finished = false;
    bool disconnected = false;  // the connection closed before the reply came
    DirectMessage reply;
    std::function<void()> onFinished;
};

// One D-Bus connection between two processes, past the bus daemon, read, dispatched and written
// on the thread that made it (QtDBus would carry every message through a thread of its own, two
// hand-offs per message in each process).
//
// Method calls reach onCall in the order they arrive, from the event loop; a call may run a
// local event loop of its own (it waits on a peer), and calls arriving meanwhile are served
// inside it, as on the bus. Replies go to the pending call they answer.
class DirectConnection : public QObject {
    Q_OBJECT
  public:
    // Adopts a connection: a new one a listening socket accepted, or one opened to an address.
    explicit DirectConnection(DBusConnection* connection);
    ~DirectConnection() override;

    // Connects to address (a socket of this machine); nullptr and why when that fails.
    static std::unique_ptr<DirectConnection> open(const QString& address, QString& why);

    bool isConnected() const;
    // The user id of the process at the other end of the socket.
    std::optional<uid_t> peerUid() const;

    void send(const DirectMessage& message);
    std::shared_ptr<DirectPendingCall> call(const DirectMessage& message);

    std::function<void(const DirectMessage&)> onCall;

  signals:
    // The other end closed the connection (or it broke).
    void disconnected();

  private:
    static DBusHandlerResult filter(DBusConnection*, DBusMessage* message, void* self);
    void dispatch();
    void serveCalls();
    void closed();
    // Ends every wait for a reply on this connection as though it had closed.
    void endWaits();

    DBusConnection* connection_;
    std::unique_ptr<LoopWatches> watches_;
    std::deque<DirectMessage> calls_;
    std::map<dbus_uint32_t, std::shared_ptr<DirectPendingCall>> pending_;
    bool closed_ = false;
    bool reported_ = false;
};

}  // namespace quorbel::bus
