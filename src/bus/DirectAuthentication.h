#pragma once

#include <sys/types.h>
#include <QByteArray>
#include <QString>

namespace quorbel::bus {

// The line protocol that opens a D-Bus connection, at either end, with the one mechanism a
// direct connection allows: EXTERNAL, the user id the kernel reports for the socket's other end.
// Fed what the peer sent, it answers; once it is done, what follows in the stream are messages.
class DirectAuthentication {
  public:
    enum class Side { Connecting, Accepting };
    // peerUid: the user of the process at the other end of the socket (SO_PEERCRED).
    // expectedGuid: the server's id from the address connected to (Connecting; may be empty).
    DirectAuthentication(Side side, uid_t peerUid, QByteArray guid);

    // What to send first: the connecting end's credentials byte and its AUTH line.
    QByteArray start() const;
    // Takes whole lines off the front of input and returns the answer to send. On done(), input
    // holds the messages that came after the last line.
    QByteArray feed(QByteArray& input);

    bool done() const { return state_ == State::Done; }
    bool failed() const { return state_ == State::Failed; }
    const QString& why() const { return why_; }

  private:
    enum class State { Credentials, Mechanism, Data, Authenticated, Done, Failed };
    QByteArray acceptLine(const QByteArray& line);
    QByteArray connectLine(const QByteArray& line);
    QByteArray checkIdentity(const QByteArray& hex);
    QByteArray fail(const QString& why);

    Side side_;
    uid_t peerUid_;
    QByteArray guid_;
    State state_;
    int lines_ = 0;
    QString why_;
};

}  // namespace quorbel::bus
