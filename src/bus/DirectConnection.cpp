#include "bus/DirectConnection.h"

#include <sys/socket.h>
#include <QPointer>

#include "bus/LoopWatches.h"

namespace quorbel::bus {

DirectConnection::DirectConnection(DBusConnection* connection)
    : connection_(dbus_connection_ref(connection)),
      watches_(std::make_unique<LoopWatches>([this] { dispatch(); })) {
    dbus_connection_set_exit_on_disconnect(connection_, false);
    dbus_connection_add_filter(connection_, filter, this, nullptr);
    watches_->serve(connection_);
    // What was read while the connection was being set up waits for its first dispatch.
    QMetaObject::invokeMethod(this, &DirectConnection::dispatch, Qt::QueuedConnection);
}

DirectConnection::~DirectConnection() {
    dbus_connection_remove_filter(connection_, filter, this);
    dbus_connection_set_watch_functions(connection_, nullptr, nullptr, nullptr, nullptr, nullptr);
    dbus_connection_set_timeout_functions(connection_, nullptr, nullptr, nullptr, nullptr, nullptr);
    dbus_connection_close(connection_);
    dbus_connection_unref(connection_);
    // Waits on this connection end as though it had closed.
    endWaits();
}

std::unique_ptr<DirectConnection> DirectConnection::open(const QString& address, QString& why) {
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* raw = dbus_connection_open_private(address.toUtf8().constData(), &error);
    if (!raw) {
        why = QString::fromUtf8(error.message ? error.message : "cannot connect");
        dbus_error_free(&error);
        return nullptr;
    }
    auto connection = std::make_unique<DirectConnection>(raw);
    dbus_connection_unref(raw);
    return connection;
}

bool DirectConnection::isConnected() const {
    return !closed_ && dbus_connection_get_is_connected(connection_);
}

std::optional<uid_t> DirectConnection::peerUid() const {
    int fd = -1;
    if (!dbus_connection_get_socket(connection_, &fd))
        return std::nullopt;
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return std::nullopt;
    return credentials.uid;
}

void DirectConnection::send(const DirectMessage& message) {
    if (isConnected())
        dbus_connection_send(connection_, message.raw(), nullptr);
}

std::shared_ptr<DirectPendingCall> DirectConnection::call(const DirectMessage& message) {
    auto pending = std::make_shared<DirectPendingCall>();
    dbus_uint32_t serial = 0;
    if (!isConnected() || !dbus_connection_send(connection_, message.raw(), &serial)) {
        pending->finished = pending->disconnected = true;
        return pending;
    }
    pending_[serial] = pending;
    return pending;
}

// Runs inside libdbus's dispatch, which must not be entered again: calls are only queued here
// and served once it has returned, replies only handed to their waits.
DBusHandlerResult DirectConnection::filter(DBusConnection*, DBusMessage* raw, void* data) {
    auto* self = static_cast<DirectConnection*>(data);
    if (dbus_message_is_signal(raw, DBUS_INTERFACE_LOCAL, "Disconnected")) {
        self->closed_ = true;
        return DBUS_HANDLER_RESULT_HANDLED;
    }
    DirectMessage message = DirectMessage::share(raw);
    if (message.isMethodCall()) {
        self->calls_.push_back(std::move(message));
    } else if (message.isReply()) {
        auto found = self->pending_.find(message.replySerial());
        if (found != self->pending_.end()) {
            std::shared_ptr<DirectPendingCall> call = std::move(found->second);
            self->pending_.erase(found);
            call->reply = std::move(message);
            call->finished = true;
            if (call->onFinished)
                call->onFinished();
        }
    }
    return DBUS_HANDLER_RESULT_HANDLED;
}

void DirectConnection::dispatch() {
    while (dbus_connection_dispatch(connection_) == DBUS_DISPATCH_DATA_REMAINS) {
    }
    if (closed_) {
        closed();
        return;
    }
    serveCalls();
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
