#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QPointer>
#include <QString>
#include <QVariant>

#include "automation/AutomationError.h"
#include "bus/DirectConnection.h"
#include "bus/DirectMessage.h"

namespace quorbel::bus {

// A method call a peer made on this bridge, from the bus or over a direct connection, and the
// way back to its caller.
class IncomingCall {
  public:
    virtual ~IncomingCall() = default;
    virtual QString path() const = 0;
    virtual QString interface() const = 0;
    virtual QString member() const = 0;
    virtual QString signature() const = 0;
    // Whether it came over a direct connection rather than through the bus daemon.
    virtual bool isDirect() const = 0;
    // The arguments in the forms the marshalling reads; MarshalError beyond the limits.
    virtual QVariantList arguments() const = 0;
    // Answers the caller, unless it asked for no answer.
    virtual void reply(const QVariantList& values = {}) = 0;
    virtual void replyError(const QString& name, const QString& text,
                            const QVariantList& details = {}) = 0;
    // An automation error, with its number and source (org.quorbel.Dispatch.Error).
    void replyError(const AutomationError& error);
};

class BusIncomingCall : public IncomingCall {
  public:
    BusIncomingCall(const QDBusMessage& message, const QDBusConnection& connection)
        : message_(message), connection_(connection) {}
    QString path() const override { return message_.path(); }
    QString interface() const override { return message_.interface(); }
    QString member() const override { return message_.member(); }
    QString signature() const override { return message_.signature(); }
    bool isDirect() const override { return false; }
    QVariantList arguments() const override { return message_.arguments(); }
    void reply(const QVariantList& values = {}) override;
    void replyError(const QString& name, const QString& text,
                    const QVariantList& details = {}) override;

  private:
    const QDBusMessage& message_;
    const QDBusConnection& connection_;
};

class DirectIncomingCall : public IncomingCall {
  public:
    DirectIncomingCall(const DirectMessage& message, DirectConnection* connection)
        : message_(message), connection_(connection) {}
    QString path() const override { return message_.path(); }
    QString interface() const override { return message_.interface(); }
    QString member() const override { return message_.member(); }
    QString signature() const override { return message_.signature(); }
    bool isDirect() const override { return true; }
    QVariantList arguments() const override { return message_.arguments(); }
    void reply(const QVariantList& values = {}) override;
    void replyError(const QString& name, const QString& text,
                    const QVariantList& details = {}) override;

  private:
    const DirectMessage& message_;
    QPointer<DirectConnection> connection_;  // may close while the call runs
};

}  // namespace quorbel::bus
