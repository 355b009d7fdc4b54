#include "bus/DirectConnection.h"

#include <sys/socket.h>
#include <unistd.h>
#include <QPointer>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "bus/LocalSocket.h"
#include "bus/WireReader.h"
#include "bus/WireWriter.h"
#include "services/Log.h"

namespace quorbel::bus {

namespace {

constexpr qsizetype ReadChunk = 65536;
constexpr int ChunksPerWake = 16;  // then the event loop serves others before more is read
// A peer that reads nothing while we write to it: it is disconnected instead of growing us.
constexpr qsizetype MaxUnwritten = 2 * wire::MaxMessageBytes;

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Only a socket path of this machine, never an address that would reach the network; the
// server's id may follow.
const QRegularExpression& localAddressForm() {
    static const QRegularExpression form(
        QStringLiteral("^unix:path=(/[A-Za-z0-9_./-]+)(?:,guid=([0-9a-f]{32}))?$"));
    return form;
}

}  // namespace

DirectConnection::DirectConnection(int socket, DirectAuthentication::Side side, QByteArray guid)
    : socket_(socket),
      reading_(std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read)),
      writing_(std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Write)),
      authentication_(side, socketPeerUid(socket).value_or(uid_t(-1)), std::move(guid)) {
    writing_->setEnabled(false);
    connect(reading_.get(), &QSocketNotifier::activated, this, &DirectConnection::readable);
    connect(writing_.get(), &QSocketNotifier::activated, this, &DirectConnection::flush);
    output_ = authentication_.start();
    flush();
}

DirectConnection::~DirectConnection() {
    // A notifier may be the one whose signal is running further up the stack.
    for (auto* notifier : {&reading_, &writing_}) {
        (*notifier)->setEnabled(false);
        (*notifier)->disconnect(this);
        notifier->release()->deleteLater();
    }
    ::close(socket_);
    // Waits on this connection end as though it had closed.
    endWaits();
}

bool DirectConnection::isLocalAddress(const QString& address) {
    return localAddressForm().match(address).hasMatch();
}

std::unique_ptr<DirectConnection> DirectConnection::open(const QString& address, QString& why) {
    const QRegularExpressionMatch match = localAddressForm().match(address);
    if (!match.hasMatch()) {
        why = "not the address of a local socket";
        return nullptr;
    }
    sockaddr_un where;
    if (!localSocketAddress(match.captured(1), where, why))
        return nullptr;
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0 || ::connect(socket, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) {
        why = systemError();
        if (socket >= 0)
            ::close(socket);
        return nullptr;
    }
    return std::make_unique<DirectConnection>(socket, DirectAuthentication::Side::Connecting,
                                              match.captured(2).toLatin1());
}

bool DirectConnection::isPeerOfThisUser() const {
    return bus::isPeerOfThisUser(socket_);
}

void DirectConnection::send(const DirectMessage& message) {
    if (!closed_)
        write(message);
}

std::shared_ptr<DirectPendingCall> DirectConnection::call(const DirectMessage& message) {
    auto pending = std::make_shared<DirectPendingCall>();
    if (closed_) {
        pending->finished = pending->disconnected = true;
        return pending;
    }
    pending_[write(message)] = pending;
    return pending;
}

// Until the authentication has ended, messages wait behind it.
quint32 DirectConnection::write(const DirectMessage& message) {
    if (++lastSerial_ == 0)
        lastSerial_ = 1;
    const bool ready = authentication_.done();
    QByteArray& to = ready ? output_ : held_;
    const qsizetype at = to.size();
    to += message.wire();
    wire::setSerial(to.data() + at, lastSerial_);
    if (ready)
        flush();
    return lastSerial_;
}

void DirectConnection::flush() {
    if (closed_)
        return;
    qsizetype sent = 0;
    while (sent < output_.size()) {
        const ssize_t n = ::send(socket_, output_.constData() + sent, size_t(output_.size() - sent),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            fail("cannot write to the peer: " + systemError());
            return;
        }
    }
    output_.remove(0, sent);
    if (output_.size() > MaxUnwritten)
        return fail("the peer reads nothing of what is sent to it");
    writing_->setEnabled(!output_.isEmpty());
}

void DirectConnection::readable() {
    if (closed_)
        return;
    const bool open = readAvailable();
    const bool ready = authentication_.done() || authenticate();
    if (ready && !takeMessages())
        return;
    if (!open) {
        fail({});  // after what came before the end has been handed on
        return;
    }
    if (ready)
        serveCalls();
}

// Reads what the socket holds; false once the peer has closed it. Through a buffer of its own,
// so that a message taken whole keeps no more memory than its bytes.
bool DirectConnection::readAvailable() {
    thread_local std::array<char, ReadChunk> chunk;
    for (int read = 0; read < ChunksPerWake; ++read) {
        const ssize_t n = ::recv(socket_, chunk.data(), chunk.size(), MSG_DONTWAIT);
        if (n > 0)
            input_.append(chunk.data(), n);
        if (n == ReadChunk)
            continue;
        if (n > 0)
            return true;
        if (n == 0)
            return false;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    return true;
}

bool DirectConnection::authenticate() {
    const QByteArray answer = authentication_.feed(input_);
    if (authentication_.failed()) {
        fail(authentication_.why());
        return false;
    }
    output_ += answer;
    if (authentication_.done())
        output_ += std::exchange(held_, {});
    flush();
    return authentication_.done() && !closed_;
}

bool DirectConnection::takeMessages() {
    qsizetype at = 0;
    while (!closed_) {
        QString why;
        const qsizetype length =
            wire::messageLength(input_.constData() + at, input_.size() - at, why);
        if (length < 0) {
            fail(why);
            return false;
        }
        if (length == 0 || input_.size() - at < length)
            break;
        QByteArray bytes;
        if (at == 0 && length == input_.size()) {
            bytes = std::exchange(input_, {});  // the common case: one whole message
        } else {
            bytes = input_.mid(at, length);
            at += length;
        }
        DirectMessage message;
        if (!DirectMessage::fromWire(std::move(bytes), message, why)) {
            fail(why);
            return false;
        }
        received(message);
    }
    input_.remove(0, at);
    return !closed_;
}

void DirectConnection::received(const DirectMessage& message) {
    if (message.isMethodCall()) {
        calls_.push_back(message);
        return;
    }
    if (!message.isReply())
        return;  // signals and later kinds of message mean nothing here
    auto found = pending_.find(message.replySerial());
    if (found == pending_.end())
        return;
    std::shared_ptr<DirectPendingCall> call = std::move(found->second);
    pending_.erase(found);
    call->reply = message;
    call->finished = true;
    if (call->onFinished)
        call->onFinished();
}

void DirectConnection::serveCalls() {
    QPointer<DirectConnection> alive(this);
    while (alive && !closed_ && !calls_.empty()) {
        DirectMessage call = std::move(calls_.front());
        calls_.pop_front();
        if (onCall)
            onCall(call);
    }
}

// Closes the socket at once; what depends on the connection learns of it from the event loop,
// never in the middle of a send.
void DirectConnection::fail(const QString& why) {
    if (closed_)
        return;
    closed_ = true;
    if (!why.isEmpty())
        qCInfo(lcQuorbel) << "direct connection closed:" << why;
    reading_->setEnabled(false);
    writing_->setEnabled(false);
    ::shutdown(socket_, SHUT_RDWR);
    QMetaObject::invokeMethod(this, &DirectConnection::closed, Qt::QueuedConnection);
}

// The calls still queued die with the connection: their caller is gone and is released as a
// whole.
void DirectConnection::closed() {
    calls_.clear();
    endWaits();
    if (!reported_) {
        reported_ = true;
        emit disconnected();
    }
}

void DirectConnection::endWaits() {
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& [serial, call] : pending) {
        call->finished = call->disconnected = true;
        if (call->onFinished)
            call->onFinished();
    }
}

}  // namespace quorbel::bus
