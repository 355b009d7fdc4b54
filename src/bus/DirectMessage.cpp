/*
 * Builds and reads the messages of a direct connection. fromWire keeps received bytes together
 * with their parsed header, while methodCall, reply and errorReply fill a wire::Header and pass it
 * to written. written serialises the header and the arguments together, so bytes_ and header_
 * always agree. Replies and errors copy their replySerial from the call they answer and are
 * flagged as expecting no reply. Arguments are decoded from bytes_ only when asked for.
 */
#include "bus/DirectMessage.h"

#include "bus/VariantMarshal.h"
#include "bus/WireReader.h"
#include "bus/WireWriter.h"

namespace quorbel::bus {

// The bytes are taken by value and moved into the message only after the header parses; on failure
// the message is left as it was.
bool DirectMessage::fromWire(QByteArray bytes, DirectMessage& message, QString& why) {
    wire::Header header;
    if (!wire::readHeader(bytes, header, why))
        return false;
    message.bytes_ = std::move(bytes);
    message.header_ = std::move(header);
    return true;
}

DirectMessage DirectMessage::written(wire::Header header, const QVariantList& arguments) {
    DirectMessage message;
    message.bytes_ = wire::writeMessage(header, arguments);
    message.header_ = std::move(header);
    return message;
}

DirectMessage DirectMessage::methodCall(const QString& path, const char* interface,
                                        const char* member, const QVariantList& arguments) {
    wire::Header header;
    header.type = wire::MethodCall;
    header.path = path.toUtf8();
    header.interface = interface;
    header.member = member;
    return written(std::move(header), arguments);
}

DirectMessage DirectMessage::reply(const QVariantList& arguments) const {
    wire::Header header;
    header.type = wire::MethodReturn;
    header.flags = wire::NoReplyExpected;
    header.replySerial = serial();
    return written(std::move(header), arguments);
}

namespace {
// An error's texts without nul characters, which D-Bus cannot carry: an error must always be
// sent, or its caller would wait for nothing.
QVariant sendable(const QVariant& value) {
    if (value.metaType() != QMetaType::fromType<QString>())
        return value;
    QString text = value.toString();
    // Each nul becomes U+FFFD, so the text keeps its length and position of characters.
    return text.replace(QChar(0), QChar::ReplacementCharacter);
}
}  // namespace

DirectMessage DirectMessage::errorReply(const QString& name, const QString& text,
                                        const QVariantList& details) const {
    wire::Header header;
    header.type = wire::Error;
    header.flags = wire::NoReplyExpected;
    header.replySerial = serial();
    header.errorName = name.toUtf8();
    QVariantList arguments{sendable(text)};
    for (const QVariant& detail : details) arguments.append(sendable(detail));
    return written(std::move(header), arguments);
}

void DirectMessage::setNoReply() {
    header_.flags |= wire::NoReplyExpected;
    // Byte 2 of a D-Bus message is its flags field; patching it in place keeps the wire bytes
    // matching header_ without writing the message again.
    bytes_[2] = char(header_.flags);
}

QString DirectMessage::errorMessage() const {
    // A signature that does not begin with a string gives empty text without decoding; a body
    // beyond the bridge's limits also gives empty text instead of throwing.
    if (!header_.signature.startsWith('s'))
        return {};
    try {
        return arguments().value(0).toString();
    } catch (const MarshalError&) {
        return {};
    }
}

QVariantList DirectMessage::arguments() const {
    // A default-constructed message has no bytes and so no body to read.
    if (isNull())
        return {};
    return wire::readBody(bytes_, header_);
}

}  // namespace quorbel::bus
