/*
 * Gives QtDBus the wire forms of object references, array bounds and automation arrays, and
 * registers them with its type system once per process.
 */
#include "bus/BusTypes.h"

#include <QDBusMetaType>

namespace quorbel::bus {

void registerBusTypes() {
    // The lambda runs on the first call only, and C++ initialises the static once even when
    // callers race, so later calls do nothing.
    static const bool registered = [] {
        qDBusRegisterMetaType<BusObjectRef>();
        qDBusRegisterMetaType<BusBound>();
        qDBusRegisterMetaType<QList<BusBound>>();
        qDBusRegisterMetaType<BusArray>();
        qDBusRegisterMetaType<QMap<QString, QString>>();
        return true;
    }();
    (void)registered;
}

}  // namespace quorbel::bus

using quorbel::bus::BusArray;
using quorbel::bus::BusBound;
using quorbel::bus::BusObjectRef;

QDBusArgument& operator<<(QDBusArgument& arg, const BusObjectRef& ref) {
    arg.beginStructure();
    arg << ref.service << ref.path;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, BusObjectRef& ref) {
    arg.beginStructure();
    arg >> ref.service >> ref.path;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const BusBound& bound) {
    arg.beginStructure();
    arg << bound.lower << bound.upper;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, BusBound& bound) {
    arg.beginStructure();
    arg >> bound.lower >> bound.upper;
    arg.endStructure();
    return arg;
}

// Written as (a(ii)av): the bounds, then each element wrapped in a variant, so elements of
// different types share one array.
QDBusArgument& operator<<(QDBusArgument& arg, const BusArray& array) {
    arg.beginStructure();
    arg << array.bounds;
    arg.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const QVariant& e : array.elements) arg << QDBusVariant(e);
    arg.endArray();
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, BusArray& array) {
    arg.beginStructure();
    arg >> array.bounds;
    arg.beginArray();
    // Cleared first, so a reused BusArray ends up holding only the elements read here.
    array.elements.clear();
    while (!arg.atEnd()) {
        QDBusVariant v;
        arg >> v;
        array.elements.append(v.variant());
    }
    arg.endArray();
    arg.endStructure();
    return arg;
}
