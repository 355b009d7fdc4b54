#pragma once

#include <QObject>
#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "bus/DirectAuthentication.h"
#include "bus/DirectMessage.h"

class QSocketNotifier;

namespace quorbel::bus {

// A call sent on a direct connection, until its reply arrives or the connection closes.
struct DirectPendingCall {
    bool finished = false;
    bool disconnected = false;  // the connection closed before the reply came
    DirectMessage reply;
    std::function<void()> onFinished;
};

// One D-Bus connection between two processes, past the bus daemon: its socket read, its
// messages taken apart and written on the thread that made it, by code of our own. libdbus
// would check and copy each message several times over, and QtDBus would carry it through a
// thread of its own; either cost about what the daemon's route does.
//
// Method calls reach onCall in the order they arrive, from the event loop; a call may run a
// local event loop of its own (it waits on a peer), and calls arriving meanwhile are served
// inside it, as on the bus. Replies go to the pending call they answer. A peer that sends
// anything malformed is disconnected, as libdbus would.
class DirectConnection : public QObject {
    Q_OBJECT
  public:
    // Adopts a connected socket: one a listening socket accepted, or one opened to an address
    // (guid: the server's id from that address, or empty).
    DirectConnection(int socket, DirectAuthentication::Side side, QByteArray guid = {});
    ~DirectConnection() override;

    // An address unix:path=/...[,guid=...] of this machine, never one that reaches the network.
    static bool isLocalAddress(const QString& address);
    // Connects to such an address; nullptr and why when that fails.
    static std::unique_ptr<DirectConnection> open(const QString& address, QString& why);

    bool isConnected() const { return !closed_; }
    // Whether the process at the other end of the socket is of this user.
    bool isPeerOfThisUser() const;

    void send(const DirectMessage& message);
    std::shared_ptr<DirectPendingCall> call(const DirectMessage& message);

    std::function<void(const DirectMessage&)> onCall;

  signals:
    // The other end closed the connection (or it broke, or sent what cannot be read).
    void disconnected();

  private:
    quint32 write(const DirectMessage& message);
    void flush();
    void readable();
    bool readAvailable();
    bool authenticate();
    bool takeMessages();
    void received(const DirectMessage& message);
    void serveCalls();
    void fail(const QString& why);
    void closed();
    // Ends every wait for a reply on this connection as though it had closed.
    void endWaits();

    int socket_;
    std::unique_ptr<QSocketNotifier> reading_;
    std::unique_ptr<QSocketNotifier> writing_;
    DirectAuthentication authentication_;
    QByteArray input_;   // read, not yet taken apart
    QByteArray output_;  // not yet written
    QByteArray held_;    // messages sent before the authentication ended
    quint32 lastSerial_ = 0;
    std::deque<DirectMessage> calls_;
    std::map<quint32, std::shared_ptr<DirectPendingCall>> pending_;
    bool closed_ = false;
    bool reported_ = false;
};

}  // namespace quorbel::bus
