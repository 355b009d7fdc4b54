#include "bus/DirectServer.h"

#include <unistd.h>

#include "bus/DirectConnection.h"
#include "bus/LoopWatches.h"

namespace quorbel::bus {

DirectServer::DirectServer(DBusServer* server)
    : server_(server), watches_(std::make_unique<LoopWatches>(nullptr)) {
    const char* mechanisms[] = {"EXTERNAL", nullptr};
    dbus_server_set_auth_mechanisms(server_, mechanisms);
    dbus_server_set_new_connection_function(server_, accepted, this, nullptr);
    watches_->serve(server_);
}

DirectServer::~DirectServer() {
    dbus_server_set_new_connection_function(server_, nullptr, nullptr, nullptr);
    dbus_server_set_watch_functions(server_, nullptr, nullptr, nullptr, nullptr, nullptr);
    dbus_server_set_timeout_functions(server_, nullptr, nullptr, nullptr, nullptr, nullptr);
    dbus_server_disconnect(server_);
    dbus_server_unref(server_);
}

std::unique_ptr<DirectServer> DirectServer::listen(const QString& address, QString& why) {
    DBusError error;
    dbus_error_init(&error);
    DBusServer* server = dbus_server_listen(address.toUtf8().constData(), &error);
    if (!server) {
        why = QString::fromUtf8(error.message ? error.message : "cannot listen");
        dbus_error_free(&error);
        return nullptr;
    }
    return std::unique_ptr<DirectServer>(new DirectServer(server));
}

QString DirectServer::address() const {
    char* address = dbus_server_get_address(server_);
    const QString text = QString::fromUtf8(address ? address : "");
    dbus_free(address);
    return text;
}

void DirectServer::accepted(DBusServer*, DBusConnection* connection, void* self) {
    auto* server = static_cast<DirectServer*>(self);
    dbus_connection_set_unix_user_function(connection, isThisUser, nullptr, nullptr);
    auto adopted = std::make_unique<DirectConnection>(connection);
    if (server->onConnection)
        server->onConnection(std::move(adopted));
}

dbus_bool_t DirectServer::isThisUser(DBusConnection*, unsigned long uid, void*) {
    return uid == static_cast<unsigned long>(getuid());
}

}  // namespace quorbel::bus
