#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include "bus/WireFormat.h"

namespace quorbel::bus::wire {

// The length of the message at the start of data, once FixedHeaderBytes of it are there: 0
// while fewer are, -1 (and why) when they start no message a connection may carry.
qsizetype messageLength(const char* data, qsizetype size, QString& why);

// The header of a whole message, checked as strictly as libdbus checks one; false and why
// when a peer sent something malformed (the connection is no longer to be trusted then).
bool readHeader(const QByteArray& message, Header& header, QString& why);

// The body's values (see DirectMessage for their forms), read with the bridge's limits;
// MarshalError for a malformed body, a type no automation value has, or too much.
QVariantList readBody(const QByteArray& message, const Header& header);

}  // namespace quorbel::bus::wire
