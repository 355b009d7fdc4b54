#pragma once

#include <QByteArray>
#include <QVariant>

#include "bus/WireFormat.h"

namespace quorbel::bus::wire {

// A whole D-Bus message in this machine's byte order: the one header describes (its type,
// flags, path, interface, member, error name and reply serial), with arguments in the forms
// DirectMessage describes; fills in the rest of header. Its serial stays 0 until setSerial.
// MarshalError for a value of any other form, and for a text D-Bus cannot carry (a nul).
QByteArray writeMessage(Header& header, const QVariantList& arguments);
void setSerial(char* message, quint32 serial);

}  // namespace quorbel::bus::wire
