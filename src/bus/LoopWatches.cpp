/*
 * Bridges libdbus's main-loop hooks to Qt. Each watch libdbus adds becomes a QSocketNotifier and
 * each timeout a QTimer, kept in maps keyed by the libdbus object so that later remove and toggle
 * callbacks can find them. Activity on either is handed back to libdbus, followed by
 * afterActivity_. The static callbacks get this object as their user data, and no free function is
 * registered, so the object has to stay alive for as long as libdbus may call them.
 */
#include "bus/LoopWatches.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

namespace quorbel::bus {

LoopWatches::LoopWatches(std::function<void()> afterActivity)
    : afterActivity_(std::move(afterActivity)) {}

LoopWatches::~LoopWatches() {
    // The notifiers and timers are made without a Qt parent, so they are owned here and deleted
    // explicitly.
    for (auto& [watch, notifier] : watches_) delete notifier;
    for (auto& [timeout, timer] : timeouts_) delete timer;
}

void LoopWatches::serve(DBusConnection* connection) {
    // this is passed as the callbacks' data; the null free function leaves this object's lifetime
    // to its owner.
    dbus_connection_set_watch_functions(connection, addWatch, removeWatch, toggleWatch, this,
                                        nullptr);
    dbus_connection_set_timeout_functions(connection, addTimeout, removeTimeout, toggleTimeout,
                                          this, nullptr);
}

void LoopWatches::serve(DBusServer* server) {
    dbus_server_set_watch_functions(server, addWatch, removeWatch, toggleWatch, this, nullptr);
    dbus_server_set_timeout_functions(server, addTimeout, removeTimeout, toggleTimeout, this,
                                      nullptr);
}

dbus_bool_t LoopWatches::addWatch(DBusWatch* watch, void* self) {
    auto* watches = static_cast<LoopWatches*>(self);
    // libdbus watches reading and writing of a socket with a watch each.
    const unsigned int flags = dbus_watch_get_flags(watch);
    // A watch whose flags ask for both reading and writing is served as a write watch only.
    const auto type =
        (flags & DBUS_WATCH_WRITABLE) ? QSocketNotifier::Write : QSocketNotifier::Read;
    auto* notifier = new QSocketNotifier(dbus_watch_get_unix_fd(watch), type);
    // A watch may be added disabled, and toggleWatch enables it later.
    notifier->setEnabled(dbus_watch_get_enabled(watch));
    const unsigned int condition =
        type == QSocketNotifier::Write ? DBUS_WATCH_WRITABLE : DBUS_WATCH_READABLE;
    // The condition is fixed when the watch is added, matching the notifier type. Using watches as
    // the context ends the connection when this object is destroyed.
    QObject::connect(notifier, &QSocketNotifier::activated, watches,
                     [watches, watch, condition] { watches->handle(watch, condition); });
    watches->watches_[watch] = notifier;
    return true;
}

void LoopWatches::removeWatch(DBusWatch* watch, void* self) {
    auto* watches = static_cast<LoopWatches*>(self);
    auto found = watches->watches_.find(watch);
    if (found == watches->watches_.end())
        return;
    // The notifier may be the one whose signal is running now.
    found->second->setEnabled(false);
    found->second->disconnect(watches);
    // The delete is deferred so that a notifier still emitting its own signal stays valid until
    // control returns to the event loop.
    found->second->deleteLater();
    watches->watches_.erase(found);
}

void LoopWatches::toggleWatch(DBusWatch* watch, void* self) {
    auto* watches = static_cast<LoopWatches*>(self);
    if (auto found = watches->watches_.find(watch); found != watches->watches_.end())
        found->second->setEnabled(dbus_watch_get_enabled(watch));
}

dbus_bool_t LoopWatches::addTimeout(DBusTimeout* timeout, void* self) {
    auto* watches = static_cast<LoopWatches*>(self);
    auto* timer = new QTimer;
    // The interval is in milliseconds as libdbus reports it; the timer is not single-shot, so it
    // repeats until toggleTimeout or removeTimeout stops it.
    timer->setInterval(dbus_timeout_get_interval(timeout));
    QObject::connect(timer, &QTimer::timeout, watches, [watches, timeout] {
        // Handling the timeout may end up destroying this object; the guard keeps afterActivity_
        // from being called through a dangling pointer.
        QPointer<LoopWatches> alive(watches);
        dbus_timeout_handle(timeout);
        if (alive && watches->afterActivity_)
            watches->afterActivity_();
    });
    if (dbus_timeout_get_enabled(timeout))
        timer->start();
    watches->timeouts_[timeout] = timer;
    return true;
}

void LoopWatches::removeTimeout(DBusTimeout* timeout, void* self) {
    auto* watches = static_cast<LoopWatches*>(self);
    auto found = watches->timeouts_.find(timeout);
    if (found == watches->timeouts_.end())
        return;
    found->second->stop();
    found->second->disconnect(watches);
    found->second->deleteLater();
    watches->timeouts_.erase(found);
}

void LoopWatches::toggleTimeout(DBusTimeout* timeout, void* self) {
    auto* watches = static_cast<LoopWatches*>(self);
    auto found = watches->timeouts_.find(timeout);
    if (found == watches->timeouts_.end())
        return;
    // The interval is read again because it may have changed since the timeout was added; start()
    // also restarts a running timer from zero.
    found->second->setInterval(dbus_timeout_get_interval(timeout));
    if (dbus_timeout_get_enabled(timeout))
        found->second->start();
    else
        found->second->stop();
}

void LoopWatches::handle(DBusWatch* watch, unsigned int condition) {
    // dbus_watch_handle may remove watches or close the connection, which can destroy this object,
    // so afterActivity_ runs only if it survived.
    QPointer<LoopWatches> alive(this);
    dbus_watch_handle(watch, condition);
    if (alive && afterActivity_)
        afterActivity_();
}

}  // namespace quorbel::bus
