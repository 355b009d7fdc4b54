#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include "bus/WireFormat.h"

namespace quorbel::bus {

// One D-Bus message of a direct connection: its bytes as they travel and what its header says.
//
// Its arguments travel in the forms the bridge's marshalling builds and reads: QString (s),
// uint (u), int (i), uchar (y), QDBusVariant (v), QVariantList (av) and QVariantMap (a{sv}) at
// the top; inside a variant the automation values' wire forms (y n i d b s, BusObjectRef (so),
// BusArray (a(ii)av)). Reading gives the other basic types too (q x t o g, for the bridge to
// refuse) and refuses, with MarshalError, any other type and anything beyond the bridge's limits.
class DirectMessage {
  public:
    DirectMessage() = default;
    // A message as it came off a connection; false and why when its header is malformed.
    static bool fromWire(QByteArray bytes, DirectMessage& message, QString& why);

    static DirectMessage methodCall(const QString& path, const char* interface, const char* member,
                                    const QVariantList& arguments);
    DirectMessage reply(const QVariantList& arguments) const;
    DirectMessage errorReply(const QString& name, const QString& text,
                             const QVariantList& details = {}) const;

    // The bytes to send (the serial is put in by the connection).
    const QByteArray& wire() const { return bytes_; }

    bool isNull() const { return bytes_.isEmpty(); }
    int type() const { return header_.type; }
    bool isMethodCall() const { return type() == wire::MethodCall; }
    bool isError() const { return type() == wire::Error; }
    bool isReply() const { return type() == wire::MethodReturn || isError(); }
    QString path() const { return QString::fromUtf8(header_.path); }
    QString interface() const { return QString::fromUtf8(header_.interface); }
    QString member() const { return QString::fromUtf8(header_.member); }
    QString signature() const { return QString::fromUtf8(header_.signature); }
    QString errorName() const { return QString::fromUtf8(header_.errorName); }
    // The first string argument of an error, as QtDBus reads it.
    QString errorMessage() const;
    quint32 serial() const { return header_.serial; }
    quint32 replySerial() const { return header_.replySerial; }
    bool isReplyRequired() const { return !(header_.flags & wire::NoReplyExpected); }
    void setNoReply();

    // The arguments, read with the bridge's limits (MarshalError beyond them).
    QVariantList arguments() const;

  private:
    static DirectMessage written(wire::Header header, const QVariantList& arguments);

    QByteArray bytes_;
    wire::Header header_;
};

}  // namespace quorbel::bus
