#pragma once

#include <dbus/dbus.h>
#include <QString>
#include <QVariant>

namespace quorbel::bus {

// One D-Bus message of a direct connection, held by reference (libdbus counts them).
//
// Its arguments travel in the forms the bridge's marshalling builds and reads: QString (s),
// uint (u), int (i), uchar (y), QDBusVariant (v), QVariantList (av) and QVariantMap (a{sv}) at
// the top; inside a variant the automation values' wire forms (y n i d b s, BusObjectRef (so),
// BusArray (a(ii)av)). Reading refuses, with MarshalError, any other type and anything beyond
// the bridge's limits.
class DirectMessage {
  public:
    DirectMessage() = default;
    // Adopts a reference the caller owns.
    static DirectMessage adopt(DBusMessage* message);
    // Takes a reference of its own.
    static DirectMessage share(DBusMessage* message);

    static DirectMessage methodCall(const QString& path, const char* interface, const char* member,
                                    const QVariantList& arguments);
    DirectMessage reply(const QVariantList& arguments) const;
    DirectMessage errorReply(const QString& name, const QString& text,
                             const QVariantList& details = {}) const;

    DirectMessage(const DirectMessage& other);
    DirectMessage& operator=(DirectMessage other);
    DirectMessage(DirectMessage&& other) noexcept;
    ~DirectMessage();

    DBusMessage* raw() const { return message_; }
    bool isNull() const { return !message_; }
    int type() const { return dbus_message_get_type(message_); }
    bool isMethodCall() const { return type() == DBUS_MESSAGE_TYPE_METHOD_CALL; }
    bool isError() const { return type() == DBUS_MESSAGE_TYPE_ERROR; }
    bool isReply() const;
    QString path() const;
    QString interface() const;
    QString member() const;
    QString signature() const;
    QString errorName() const;
    // The first string argument of an error, as QtDBus reads it.
    QString errorMessage() const;
    dbus_uint32_t serial() const { return dbus_message_get_serial(message_); }
    dbus_uint32_t replySerial() const { return dbus_message_get_reply_serial(message_); }
    bool isReplyRequired() const { return !dbus_message_get_no_reply(message_); }
    void setNoReply() { dbus_message_set_no_reply(message_, true); }

    // The arguments, read with the bridge's limits (MarshalError beyond them).
    QVariantList arguments() const;

  private:
    explicit DirectMessage(DBusMessage* message) : message_(message) {}
    DBusMessage* message_ = nullptr;
};

}  // namespace quorbel::bus
