#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <map>
#include <memory>
#include <vector>

#include "bus/DirectMessage.h"

class QTemporaryDir;

namespace quorbel::bus {

class BusBridge;
class DirectConnection;
class DirectRoute;
class DirectServer;

// One direct connection to a peer. Its identity is the peer's unique bus name, learnt from the
// token the peer was given over the bus (Hello); before that it carries nothing but the Hello.
class DirectLink : public QObject {
    Q_OBJECT
  public:
    DirectLink(DirectRoute& route, std::unique_ptr<DirectConnection> connection);
    ~DirectLink() override;

    // Stops handing the connection's messages and its closing to the route.
    void detach();
    bool isDetached() const { return detached_; }

    std::unique_ptr<DirectConnection> connection;
    QString peer;  // empty until the Hello

  private:
    DirectRoute& route_;
    bool detached_ = false;
};

// The direct route: D-Bus connections of their own between this bridge and its peers, past the
// bus daemon, once the bus has introduced them. They are served on this thread.
//
// The offering side listens on a socket in a folder of its own below $XDG_RUNTIME_DIR (0700, the
// socket 0600); a peer of the same user asks it over the bus for the address and a one-time token
// (Open), connects and presents the token (Hello), which names the connection after the peer's
// unique bus name. Both ends check that the other end of the socket is a process of this user.
// When anything of that fails, the reason is logged and the bus carries the calls as before.
class DirectRoute : public QObject {
    Q_OBJECT
  public:
    explicit DirectRoute(BusBridge& bridge);
    ~DirectRoute() override;

    // The open connection to peer, or nullptr.
    DirectConnection* connectionTo(const QString& peer) const;
    // Asks peer for a direct connection unless that was tried before; the wait serves calls as
    // the bridge's calls do. On failure the bus stays the route to that peer.
    void open(const QString& peer);
    // Answers a peer's Open, received over the bus: the reply's arguments, or an error.
    struct Offer {
        QVariantList arguments;
        QString errorName;
        QString error;
    };
    Offer answerOpen(const QString& caller);
    // Closes the connections of a peer that left.
    void forget(const QString& peer);

    // Whether the direct route is switched off for this process (QUORBEL_BUS_DIRECT=0).
    static bool isDisabled();

  signals:
    // A direct connection to an identified peer was closed by the other end.
    void closed(const QString& peer);

  private:
    friend class DirectLink;
    void handle(DirectLink& link, const DirectMessage& message);
    void hello(DirectLink& link, const DirectMessage& message);
    bool greet(DirectLink& link, const QString& peer, const QString& token);
    bool listen(QString& why);
    void accept(std::unique_ptr<DirectConnection> connection);
    DirectLink* adopt(std::unique_ptr<DirectConnection> connection);
    void close(DirectLink* link);
    void lost(DirectLink* link);

    BusBridge& bridge_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<DirectServer> server_;
    std::vector<std::unique_ptr<DirectLink>> links_;
    std::map<QString, DirectLink*> byPeer_;
    std::map<QString, QString> tokens_;  // peer -> the token it was given
    QSet<QString> tried_;
};

}  // namespace quorbel::bus
