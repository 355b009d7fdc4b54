#pragma once

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QList>
#include <QMetaType>
#include <QString>

namespace quorbel::bus {

// An object reference on the bus: the bus name of the process that owns the object and its path.
// Nothing travels as an empty name and the path "/".
struct BusObjectRef {
    QString service;
    QDBusObjectPath path;
    bool isNothing() const { return service.isEmpty(); }
};

// One dimension of an array: lower and upper bound.
struct BusBound {
    int32_t lower = 0;
    int32_t upper = -1;
};

// An automation array: its bounds, then every element with the first index varying fastest.
struct BusArray {
    QList<BusBound> bounds;
    QList<QVariant> elements;  // the values inside the element variants
};

// Registers the types with QtDBus; safe to call more than once.
void registerBusTypes();

// The D-Bus signatures of the wire forms (inside a variant).
inline constexpr const char* ObjectRefSignature = "(so)";
inline constexpr const char* ArraySignature = "(a(ii)av)";

}  // namespace quorbel::bus

Q_DECLARE_METATYPE(quorbel::bus::BusObjectRef)
Q_DECLARE_METATYPE(quorbel::bus::BusBound)
Q_DECLARE_METATYPE(quorbel::bus::BusArray)

QDBusArgument& operator<<(QDBusArgument& arg, const quorbel::bus::BusObjectRef& ref);
const QDBusArgument& operator>>(const QDBusArgument& arg, quorbel::bus::BusObjectRef& ref);
QDBusArgument& operator<<(QDBusArgument& arg, const quorbel::bus::BusBound& bound);
const QDBusArgument& operator>>(const QDBusArgument& arg, quorbel::bus::BusBound& bound);
QDBusArgument& operator<<(QDBusArgument& arg, const quorbel::bus::BusArray& array);
const QDBusArgument& operator>>(const QDBusArgument& arg, quorbel::bus::BusArray& array);
