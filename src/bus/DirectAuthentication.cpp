/*
 * Runs the text handshake that opens a direct D-Bus connection as a state machine for one side.
 * The connecting side sends a NUL byte and "AUTH EXTERNAL <uid>", expects "OK <guid>" and answers
 * BEGIN. The accepting side wants the NUL byte, then an identity in an AUTH or DATA line that must
 * match the socket peer's uid, which must be its own; it answers OK with its guid and waits for
 * BEGIN. feed takes whole lines only and leaves the bytes after the last one, the first messages,
 * in the input.
 */
#include "bus/DirectAuthentication.h"

#include <unistd.h>
#include <QList>

namespace quorbel::bus {

namespace {

constexpr qsizetype MaxLineBytes = 16384;
constexpr int MaxLines = 32;  // a handshake takes four; more is a peer going round in circles

QByteArray ownUidHex() {
    // The uid's decimal digits, each byte then written in hex: uid 1000 becomes "31303030".
    return QByteArray::number(qulonglong(getuid())).toHex();
}

bool isDecimal(const QByteArray& text) {
    // At most 20 digits, which covers every 64-bit value.
    if (text.isEmpty() || text.size() > 20)
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool isHex(const QByteArray& text) {
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    // An odd number of digits cannot be decoded into whole bytes.
    return text.size() % 2 == 0;
}

}  // namespace

DirectAuthentication::DirectAuthentication(Side side, uid_t peerUid, QByteArray guid)
    : side_(side),
      peerUid_(peerUid),
      guid_(std::move(guid)),
      state_(side == Side::Accepting ? State::Credentials : State::Mechanism) {}

QByteArray DirectAuthentication::start() const {
    if (side_ == Side::Accepting)
        return {};
    return QByteArray(1, '\0') + "AUTH EXTERNAL " + ownUidHex() + "\r\n";
}

QByteArray DirectAuthentication::feed(QByteArray& input) {
    QByteArray answer;
    qsizetype at = 0;
    // The credentials byte is checked only once: the state leaves Credentials, and input that is
    // still empty leaves it there for the next feed.
    if (state_ == State::Credentials && !input.isEmpty()) {
        if (input[0] != '\0')
            return fail("the connection did not start with its credentials byte");
        state_ = State::Mechanism;
        at = 1;
    }
    while (state_ != State::Done && state_ != State::Failed && state_ != State::Credentials) {
        const qsizetype end = input.indexOf("\r\n", at);
        if (end < 0) {
            // A partial line stays in input for the next feed unless it has already grown past the
            // limit.
            if (input.size() - at > MaxLineBytes)
                answer += fail("an authentication line too long");
            break;
        }
        if (++lines_ > MaxLines) {
            answer += fail("too many authentication lines");
            break;
        }
        const QByteArray line = input.mid(at, end - at);
        at = end + 2;
        answer += side_ == Side::Accepting ? acceptLine(line) : connectLine(line);
    }
    // Handled lines are removed even after a failure; once done, what remains is message bytes.
    input.remove(0, at);
    return answer;
}

// The server's side: EXTERNAL with the user of the socket's other end, which must be ours.
QByteArray DirectAuthentication::acceptLine(const QByteArray& line) {
    const QList<QByteArray> words = line.split(' ');
    const QByteArray& command = words.first();
    // After OK only BEGIN ends the handshake; fd passing is declined, and CANCEL or ERROR restarts
    // the mechanism.
    if (state_ == State::Authenticated) {
        if (line == "BEGIN") {
            state_ = State::Done;
            return {};
        }
        if (line == "NEGOTIATE_UNIX_FD")
            return "ERROR \"file descriptors are not passed here\"\r\n";
        if (command == "CANCEL" || command == "ERROR") {
            state_ = State::Mechanism;
            return "REJECTED EXTERNAL\r\n";
        }
        return "ERROR\r\n";
    }
    if (command == "BEGIN")
        return fail("BEGIN before authentication");
    // Only "DATA", with at most one word after it, supplies the identity that was asked for;
    // anything else rejects and returns to Mechanism.
    if (state_ == State::Data) {
        if (command == "DATA" && words.size() <= 2)
            return checkIdentity(words.value(1));
        state_ = State::Mechanism;
        return "REJECTED EXTERNAL\r\n";
    }
    // "AUTH EXTERNAL" alone asks for the identity in a DATA round, and "AUTH EXTERNAL <hex>"
    // checks it at once.
    if (command == "AUTH" && words.value(1) == "EXTERNAL" && words.size() <= 3) {
        if (words.size() == 2) {
            state_ = State::Data;
            return "DATA\r\n";
        }
        return checkIdentity(words[2]);
    }
    if (command == "AUTH" || command == "CANCEL" || command == "ERROR")
        return "REJECTED EXTERNAL\r\n";
    return "ERROR \"unknown command\"\r\n";
}

// An identity claimed in hex (the user id in decimal), or none: the socket's own then.
QByteArray DirectAuthentication::checkIdentity(const QByteArray& hex) {
    const QByteArray claimed = QByteArray::fromHex(hex);
    const bool claimsOwn = hex.isEmpty();
    bool number = false;  // a number beyond 64 bits reads as 0, which is root's id
    const qulonglong uid = claimed.toULongLong(&number);
    // For "31303030": the text is hex, decodes to "1000", which is decimal, and converts to 1000,
    // which must equal peerUid_. An empty claim takes the socket's identity.
    const bool valid = claimsOwn || (isHex(hex) && isDecimal(claimed) && number);
    const bool matches = valid && (claimsOwn || uid == qulonglong(peerUid_));
    // Even a matching claim is rejected unless the peer runs as this process's user.
    if (!matches || peerUid_ != getuid()) {
        state_ = State::Mechanism;
        return "REJECTED EXTERNAL\r\n";
    }
    state_ = State::Authenticated;
    return "OK " + guid_ + "\r\n";
}

// The client's side: the server must accept us and be the server the address named.
QByteArray DirectAuthentication::connectLine(const QByteArray& line) {
    // Only OK goes on; REJECTED, DATA or ERROR ends the handshake, quoting at most 200 bytes of
    // the line.
    if (!line.startsWith("OK "))
        return fail("the server refused the authentication: " +
                    QString::fromLatin1(line.left(200)));
    const QByteArray guid = line.mid(3);
    // With no guid expected from the address, any server id is accepted.
    if (!guid_.isEmpty() && guid != guid_)
        return fail("the server is not the one the address names");
    state_ = State::Done;
    return "BEGIN\r\n";
}

QByteArray DirectAuthentication::fail(const QString& why) {
    // Returns nothing to send: the failure is reported through failed() and why().
    state_ = State::Failed;
    why_ = why;
    return {};
}

}  // namespace quorbel::bus
