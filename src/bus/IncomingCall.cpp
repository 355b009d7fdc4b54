/*
 * Sends the answer to an incoming call back the way the call came in: over the bus connection for
 * a bus call, or over the direct connection for a direct one. A reply is dropped when the caller
 * asked for no answer. A direct reply is also dropped when its connection closed while the call
 * ran.
 */
#include "bus/IncomingCall.h"

#include "bus/BusProtocol.h"
#include "bus/VariantMarshal.h"

namespace quorbel::bus {

void IncomingCall::replyError(const AutomationError& error) {
    // The automation form goes through the same virtual as any named error, with the number and
    // source from errorDetails following the text.
    replyError(ErrorName, QString::fromStdString(error.description()), errorDetails(error));
}

void BusIncomingCall::reply(const QVariantList& values) {
    if (message_.isReplyRequired())
        connection_.send(message_.createReply(values));
}

void BusIncomingCall::replyError(const QString& name, const QString& text,
                                 const QVariantList& details) {
    if (!message_.isReplyRequired())
        return;
    QDBusMessage error = message_.createErrorReply(name, text);
    for (const QVariant& detail : details) error << detail;
    connection_.send(error);
}

void DirectIncomingCall::reply(const QVariantList& values) {
    if (message_.isReplyRequired() && connection_)
        connection_->send(message_.reply(values));
}

void DirectIncomingCall::replyError(const QString& name, const QString& text,
                                    const QVariantList& details) {
    if (message_.isReplyRequired() && connection_)
        connection_->send(message_.errorReply(name, text, details));
}

}  // namespace quorbel::bus
