#include "bus/VariantMarshal.h"

#include <QDBusArgument>
#include <QDBusError>

#include "automation/VariantArray.h"
#include "bus/BusProtocol.h"

namespace quorbel::bus {

namespace {

enum Tag : uchar { EmptyTag = 0, NullTag = 1, MissingTag = 2 };

QVariant arrayToBus(const VariantArray& array, ObjectMapper& mapper) {
    BusArray wire;
    std::vector<int32_t> index;
    for (int d = 1; d <= array.dimensions(); ++d) {
        wire.bounds.append({array.lowerBound(d), array.upperBound(d)});
        index.push_back(array.lowerBound(d));
    }
    // Walk every element, the first index varying fastest (the order VariantArray keeps).
    for (size_t n = 0; n < array.size(); ++n) {
        wire.elements.append(toBus(array.at(index), mapper));
        for (size_t d = 0; d < index.size(); ++d) {
            if (++index[d] <= array.upperBound(int(d) + 1))
                break;
            index[d] = array.lowerBound(int(d) + 1);
        }
    }
    return QVariant::fromValue(wire);
}

Variant arrayFromBus(const BusArray& wire, ObjectMapper& mapper) {
    if (wire.bounds.isEmpty())
        throw MarshalError("an array needs at least one dimension");
    std::vector<VariantArray::Bound> bounds;
    // The product of the extents, saturated just above the number of elements sent.
    const uint64_t sent = uint64_t(wire.elements.size());
    uint64_t count = 1;
    for (const BusBound& b : wire.bounds) {
        const uint64_t extent = b.upper < b.lower ? 0 : uint64_t(int64_t(b.upper) - b.lower + 1);
        count = (extent != 0 && count > (sent + 1) / extent + 1) ? sent + 1 : count * extent;
        bounds.push_back({b.lower, b.upper});
    }
    // The bounds must describe exactly the elements sent, so no bound can make us allocate
    // more than the message itself holds.
    if (count != uint64_t(wire.elements.size()))
        throw MarshalError("array bounds do not match the number of elements");
    auto array = VariantArray::create(std::move(bounds));
    std::vector<int32_t> index;
    for (int d = 1; d <= array->dimensions(); ++d) index.push_back(array->lowerBound(d));
    for (const QVariant& element : wire.elements) {
        array->at(index) = fromBus(element, mapper);
        for (size_t d = 0; d < index.size(); ++d) {
            if (++index[d] <= array->upperBound(int(d) + 1))
                break;
            index[d] = array->lowerBound(int(d) + 1);
        }
    }
    return Variant(array);
}

Variant structFromBus(const QDBusArgument& arg, ObjectMapper& mapper) {
    const QString signature = arg.currentSignature();
    if (signature == QLatin1String(ObjectRefSignature)) {
        BusObjectRef ref;
        arg >> ref;
        return ref.isNothing() ? Variant::nothing() : Variant(mapper.importObject(ref));
    }
    if (signature == QLatin1String(ArraySignature)) {
        BusArray wire;
        arg >> wire;
        return arrayFromBus(wire, mapper);
    }
    throw MarshalError("no automation value has the D-Bus type " + signature.toStdString());
}

}  // namespace

QVariant toBus(const Variant& value, ObjectMapper& mapper) {
    switch (value.type()) {
        case VarType::Empty:
            return QVariant::fromValue(uchar(EmptyTag));
        case VarType::Null:
            return QVariant::fromValue(uchar(NullTag));
        case VarType::Missing:
            return QVariant::fromValue(uchar(MissingTag));
        case VarType::Int16:
            return QVariant::fromValue(short(value.toInt16()));
        case VarType::Int32:
            return QVariant::fromValue(int(value.toInt32()));
        case VarType::Double:
            return QVariant::fromValue(value.toDouble());
        case VarType::Bool:
            return QVariant::fromValue(value.toBool());
        case VarType::String:
            return QVariant::fromValue(QString::fromStdString(value.toString()));
        case VarType::Object: {
            DispatchPtr object = value.toObject();
            BusObjectRef ref = object ? mapper.exportObject(object)
                                      : BusObjectRef{QString(), QDBusObjectPath("/")};
            return QVariant::fromValue(ref);
        }
        case VarType::Array:
            return arrayToBus(*value.toArray(), mapper);
    }
    throw MarshalError("unknown automation value");
}

Variant fromBus(const QVariant& value, ObjectMapper& mapper) {
    switch (value.metaType().id()) {
        case QMetaType::UChar:
            switch (value.value<uchar>()) {
                case EmptyTag:
                    return Variant();
                case NullTag:
                    return Variant::null();
                case MissingTag:
                    return Variant::missing();
            }
            throw MarshalError("unknown value tag " + std::to_string(value.value<uchar>()));
        case QMetaType::Short:
            return Variant(int16_t(value.value<short>()));
        case QMetaType::Int:
            return Variant(int(value.value<int>()));
        case QMetaType::Double:
            return Variant(value.value<double>());
        case QMetaType::Bool:
            return Variant(value.value<bool>());
        case QMetaType::QString:
            return Variant(value.value<QString>().toStdString());
        default:
            break;
    }
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        return fromBus(value.value<QDBusVariant>().variant(), mapper);
    // The forms before and after the wire: a value built here, or one read off a message.
    if (value.metaType() == QMetaType::fromType<BusObjectRef>()) {
        const auto ref = value.value<BusObjectRef>();
        return ref.isNothing() ? Variant::nothing() : Variant(mapper.importObject(ref));
    }
    if (value.metaType() == QMetaType::fromType<BusArray>())
        return arrayFromBus(value.value<BusArray>(), mapper);
    if (value.metaType() == QMetaType::fromType<QDBusArgument>())
        return structFromBus(value.value<QDBusArgument>(), mapper);
    throw MarshalError(std::string("no automation value has the type ") + value.typeName());
}

QVariantList toBusList(std::span<const Variant> values, ObjectMapper& mapper) {
    QVariantList list;
    list.reserve(qsizetype(values.size()));
    for (const Variant& v : values) list.append(toBus(v, mapper));
    return list;
}

std::vector<Variant> fromBusList(const QVariant& list, ObjectMapper& mapper) {
    QVariantList values;
    if (list.metaType() == QMetaType::fromType<QVariantList>()) {
        values = list.value<QVariantList>();
    } else if (list.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const QDBusArgument arg = list.value<QDBusArgument>();
        if (arg.currentSignature() != QLatin1String("av"))
            throw MarshalError("the arguments must be an array of variants (av)");
        arg >> values;
    } else {
        throw MarshalError("the arguments must be an array of variants (av)");
    }
    std::vector<Variant> out;
    out.reserve(size_t(values.size()));
    for (const QVariant& v : values) out.push_back(fromBus(v, mapper));
    return out;
}

QDBusMessage errorReply(const QDBusMessage& call, const AutomationError& error) {
    QDBusMessage reply =
        call.createErrorReply(ErrorName, QString::fromStdString(error.description()));
    reply << int(error.number()) << QString::fromStdString(error.source());
    return reply;
}

AutomationError errorFromReply(const QDBusMessage& reply) {
    const QList<QVariant> args = reply.arguments();
    const QString name = reply.errorName();
    const std::string message = reply.errorMessage().toStdString();
    if (name == QLatin1String(ErrorName) && args.size() >= 3 &&
        args[1].metaType().id() == QMetaType::Int && args[2].metaType().id() == QMetaType::QString)
        return AutomationError(args[1].toInt(), args[2].toString().toStdString(), message);
    const QDBusError::ErrorType type = QDBusError(reply).type();
    switch (type) {
        case QDBusError::ServiceUnknown:
        case QDBusError::NoReply:
        case QDBusError::Disconnected:
        case QDBusError::NoServer:
        case QDBusError::UnknownObject:
            return AutomationError(PeerGone, name.toStdString(), message);
        default:
            return AutomationError(err::InvalidCall, name.toStdString(), message);
    }
}

AutomationError peerGoneError(const QString& peer) {
    return AutomationError(PeerGone, peer.toStdString(),
                           "The remote server machine does not exist or is unavailable");
}

}  // namespace quorbel::bus
