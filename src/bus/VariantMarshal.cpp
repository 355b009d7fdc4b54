/*
 * Converts automation values to their D-Bus wire forms and back. Encoding walks a value
 * recursively and hands each object to the peer's ObjectMapper. Decoding runs through a Decoder,
 * one per value, list or reply. The Decoder charges each argument and each array element read off
 * a message against limits::MaxValues, and throws MarshalError past it. The read functions check
 * the shape of a call or reply before decoding its arguments. The error functions carry automation
 * errors across as D-Bus errors and map other D-Bus errors to automation errors.
 */
#include "bus/VariantMarshal.h"

#include <QDBusArgument>
#include <QDBusError>

#include "automation/VariantArray.h"
#include "bus/BusProtocol.h"

namespace quorbel::bus {

namespace {

// One-byte tags for the three valueless types; a byte value outside them is refused on reading.
enum Tag : uchar { EmptyTag = 0, NullTag = 1, MissingTag = 2 };

QVariant arrayToBus(const VariantArray& array, ObjectMapper& mapper) {
    BusArray wire;
    std::vector<int32_t> index;
    // VariantArray numbers its dimensions from 1, and the index starts at every lower bound.
    for (int d = 1; d <= array.dimensions(); ++d) {
        wire.bounds.append({array.lowerBound(d), array.upperBound(d)});
        index.push_back(array.lowerBound(d));
    }
    // Walk every element, the first index varying fastest (the order VariantArray keeps).
    for (size_t n = 0; n < array.size(); ++n) {
        wire.elements.append(toBus(array.at(index), mapper));
        // The index advances like an odometer, with dimension 0 as the fastest digit. Example:
        // bounds 1..2 and 1..3 give (1,1), (2,1), (1,2), (2,2), (1,3), (2,3). After the last
        // element every digit wraps around, but the outer loop ends on the element count.
        for (size_t d = 0; d < index.size(); ++d) {
            if (++index[d] <= array.upperBound(int(d) + 1))
                break;
            index[d] = array.lowerBound(int(d) + 1);
        }
    }
    return QVariant::fromValue(wire);
}

// What one decoding has used of the limits (docs/bus.md): every argument and array element
// counts as it is read, so no message can make the bridge build more than MaxValues values.
class Decoder {
  public:
    explicit Decoder(ObjectMapper& mapper) : mapper_(mapper) {}

    Variant value(const QVariant& value);
    std::vector<Variant> list(const QVariant& list);

  private:
    void count() {
        // Only readArray and list call this, once per element or argument; values that arrive as a
        // ready-made BusArray are not charged.
        if (++values_ > limits::MaxValues)
            throw MarshalError("more than " + std::to_string(limits::MaxValues) +
                               " values in one message");
    }
    Variant object(const BusObjectRef& ref);
    Variant array(const BusArray& wire);
    Variant structure(const QDBusArgument& arg);
    BusArray readArray(const QDBusArgument& arg);

    ObjectMapper& mapper_;
    size_t values_ = 0;
};

Variant Decoder::object(const BusObjectRef& ref) {
    // A reference naming nothing becomes Nothing without reaching the mapper.
    if (ref.isNothing())
        return Variant::nothing();
    // A name libdbus refuses would abort the process the moment a message is sent to it.
    if (!isValidBusName(ref.service))
        throw MarshalError("\"" + ref.service.left(300).toStdString() + "\" is not a bus name");
    // The mapper decides whether this peer may name the object, and gives a proxy or the local
    // object behind it.
    return Variant(mapper_.importObject(ref));
}

// Read element by element, so that the limits stop a huge array before it is all in memory.
BusArray Decoder::readArray(const QDBusArgument& arg) {
    BusArray wire;
    // The (a(ii)av) structure is read in order: the bounds array, then the elements array, each
    // entered and left explicitly.
    arg.beginStructure();
    arg.beginArray();
    while (!arg.atEnd()) {
        // The check comes before each bound is read, so the 61st bound throws before it is read.
        if (wire.bounds.size() >= limits::MaxDimensions)
            throw MarshalError("an array has at most " + std::to_string(limits::MaxDimensions) +
                               " dimensions");
        BusBound bound;
        arg >> bound;
        wire.bounds.append(bound);
    }
    arg.endArray();
    arg.beginArray();
    while (!arg.atEnd()) {
        // Each element is charged before it is read, so at most MaxValues elements are ever held.
        count();
        QDBusVariant element;
        arg >> element;
        // Elements stay undecoded here; array() decodes them only after the bounds have matched
        // their count.
        wire.elements.append(element.variant());
    }
    arg.endArray();
    arg.endStructure();
    return wire;
}

Variant Decoder::array(const BusArray& wire) {
    if (wire.bounds.isEmpty())
        throw MarshalError("an array needs at least one dimension");
    std::vector<VariantArray::Bound> bounds;
    // The product of the extents, saturated just above the number of elements sent.
    const uint64_t sent = uint64_t(wire.elements.size());
    uint64_t count = 1;
    for (const BusBound& b : wire.bounds) {
        // The extent is computed in 64 bits so that upper - lower + 1 cannot overflow; reversed
        // bounds give an empty dimension. Example: -2147483648..2147483647 gives 4294967296.
        const uint64_t extent = b.upper < b.lower ? 0 : uint64_t(int64_t(b.upper) - b.lower + 1);
        // Once the product would pass sent + 1, it is pinned at sent + 1, so it never overflows
        // and still fails the match below. Example: 3 elements with bounds 1..1000 and 1..1000:
        // after the first bound count is 1000, which exceeds 4/1000 + 1 = 1, so the second bound
        // makes it 4 rather than a million. A zero extent makes count 0, which matches only an
        // empty element list.
        count = (extent != 0 && count > (sent + 1) / extent + 1) ? sent + 1 : count * extent;
        bounds.push_back({b.lower, b.upper});
    }
    // The bounds must describe exactly the elements sent, so no bound can make us allocate
    // more than the message itself holds.
    if (count != uint64_t(wire.elements.size()))
        throw MarshalError("array bounds do not match the number of elements");
    std::shared_ptr<VariantArray> array;
    try {
        array = VariantArray::create(std::move(bounds));
    } catch (const AutomationError& e) {
        // An empty array whose other extents no array can have.
        throw MarshalError("no array has these bounds: " + e.description());
    }
    std::vector<int32_t> index;
    for (int d = 1; d <= array->dimensions(); ++d) index.push_back(array->lowerBound(d));
    // Elements are placed in the first-index-fastest order arrayToBus writes them. Each is decoded
    // through value(), so nested arrays and objects share this Decoder's budget.
    for (const QVariant& element : wire.elements) {
        array->at(index) = value(element);
        for (size_t d = 0; d < index.size(); ++d) {
            if (++index[d] <= array->upperBound(int(d) + 1))
                break;
            index[d] = array->lowerBound(int(d) + 1);
        }
    }
    return Variant(array);
}

Variant Decoder::structure(const QDBusArgument& arg) {
    // Read off a message, a structure arrives as a QDBusArgument; its signature picks which of the
    // two structured forms is read.
    const QString signature = arg.currentSignature();
    if (signature == QLatin1String(ObjectRefSignature)) {
        BusObjectRef ref;
        arg >> ref;
        return object(ref);
    }
    if (signature == QLatin1String(ArraySignature))
        return array(readArray(arg));
    throw MarshalError("no automation value has the D-Bus type " +
                       signature.left(300).toStdString());
}

Variant Decoder::value(const QVariant& value) {
    // Basic D-Bus types arrive as plain QVariants and map one to one onto automation types; the
    // wrapped and structured forms are tried after the switch.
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
            // A byte other than 0, 1 or 2 falls out of the inner switch. Example: 3 gives "unknown
            // value tag 3".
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
    // A variant inside a variant is unwrapped and decoded again.
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        return this->value(value.value<QDBusVariant>().variant());
    // The forms before and after the wire: a value built here, or one read off a message.
    if (value.metaType() == QMetaType::fromType<BusObjectRef>())
        return object(value.value<BusObjectRef>());
    if (value.metaType() == QMetaType::fromType<BusArray>())
        return array(value.value<BusArray>());
    if (value.metaType() == QMetaType::fromType<QDBusArgument>())
        return structure(value.value<QDBusArgument>());
    // Any other type, for instance an unsigned integer, is refused with its Qt type name.
    throw MarshalError(std::string("no automation value has the type ") + value.typeName());
}

std::vector<Variant> Decoder::list(const QVariant& list) {
    QVariantList values;
    // Each argument is charged and checked against MaxArguments as it is collected, so a 65th
    // argument is refused before anything is decoded.
    auto take = [&](QVariant v) {
        count();
        if (values.size() >= limits::MaxArguments)
            throw MarshalError("more than " + std::to_string(limits::MaxArguments) + " arguments");
        values.append(std::move(v));
    };
    // A list built locally arrives as a QVariantList; one read off a message arrives as a
    // QDBusArgument, which must carry the av signature.
    if (list.metaType() == QMetaType::fromType<QVariantList>()) {
        for (const QVariant& v : list.value<QVariantList>()) take(v);
    } else if (list.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const QDBusArgument arg = list.value<QDBusArgument>();
        if (arg.currentSignature() != QLatin1String("av"))
            throw MarshalError("the arguments must be an array of variants (av)");
        arg.beginArray();
        while (!arg.atEnd()) {
            QDBusVariant v;
            arg >> v;
            take(v.variant());
        }
        arg.endArray();
    } else {
        throw MarshalError("the arguments must be an array of variants (av)");
    }
    // Decoding happens in a second pass, only after the whole list has passed the limits.
    std::vector<Variant> out;
    out.reserve(size_t(values.size()));
    for (const QVariant& v : values) out.push_back(value(v));
    return out;
}

}  // namespace

QVariant toBus(const Variant& value, ObjectMapper& mapper) {
    // A type outside the cases falls through to the throw below.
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
        case VarType::String: {
            // D-Bus ends a text at a nul character: one would arrive cut short.
            const std::string text = value.toString();
            // Example: "a\0b" would arrive as "a", so it is refused instead.
            if (text.find('\0') != std::string::npos)
                throw MarshalError("a text with a nul character cannot travel over D-Bus");
            return QVariant::fromValue(QString::fromStdString(text));
        }
        case VarType::Object: {
            DispatchPtr object = value.toObject();
            // A null object travels as the ("", "/") reference; any other object is exported
            // through the mapper for this peer.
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
    // A fresh Decoder gives each top-level value its own budget.
    return Decoder(mapper).value(value);
}

QVariantList toBusList(std::span<const Variant> values, ObjectMapper& mapper) {
    QVariantList list;
    list.reserve(qsizetype(values.size()));
    for (const Variant& v : values) list.append(toBus(v, mapper));
    return list;
}

std::vector<Variant> fromBusList(const QVariant& list, ObjectMapper& mapper) {
    return Decoder(mapper).list(list);
}

InvokeCall readInvoke(const QString& signature, const QVariantList& in, ObjectMapper& mapper) {
    // The signature and argument count are checked before any argument is touched, so in[0] to
    // in[2] exist below.
    if (signature != QLatin1String("syav") || in.size() != 3)
        throw MarshalError("the call is not Invoke(s member, y kind, av args)");
    const uint kind = in[1].value<uchar>();
    // Any byte above PropertyPut is refused before it is cast to InvokeKind.
    if (kind > uint(InvokeKind::PropertyPut))
        throw MarshalError("kind must be 0 (method), 1 (property get) or 2 (property put)");
    return {in[0].toString().toStdString(), InvokeKind(kind), fromBusList(in[2], mapper)};
}

InvokeCall readInvoke(const QDBusMessage& call, ObjectMapper& mapper) {
    return readInvoke(call.signature(), call.arguments(), mapper);
}

InvokeReply readReply(const QVariantList& out, ObjectMapper& mapper) {
    // The reply must hold exactly a variant result and the argument list; the list's own form is
    // checked by list().
    if (out.size() != 2 || out[0].metaType() != QMetaType::fromType<QDBusVariant>())
        throw MarshalError("the reply is not (v result, av args)");
    // One budget for the whole reply.
    Decoder decoder(mapper);
    // Result and arguments are read with one Decoder, so together they share one MaxValues budget.
    Variant result = decoder.value(out[0]);
    return {std::move(result), decoder.list(out[1])};
}

InvokeReply readReply(const QDBusMessage& reply, ObjectMapper& mapper) {
    return readReply(reply.arguments(), mapper);
}

QVariantList errorDetails(const AutomationError& error) {
    // The number and source follow the description, which the error message carries as its first
    // argument, so errorFromReply reads them back at args[1] and args[2].
    return {int(error.number()), QString::fromStdString(error.source())};
}

AutomationError errorFromReply(const QString& name, const QString& text, const QVariantList& args) {
    const std::string message = text.toStdString();
    // The types are checked, so an error with this name but malformed details falls through to the
    // mappings below.
    if (name == QLatin1String(ErrorName) && args.size() >= 3 &&
        args[1].metaType().id() == QMetaType::Int && args[2].metaType().id() == QMetaType::QString)
        return AutomationError(args[1].toInt(), args[2].toString().toStdString(), message);
    // Each of these D-Bus errors means the peer or object cannot be reached, so all of them become
    // PeerGone, with the D-Bus name as source.
    for (QDBusError::ErrorType gone :
         {QDBusError::ServiceUnknown, QDBusError::NoReply, QDBusError::Disconnected,
          QDBusError::NoServer, QDBusError::UnknownObject})
        if (name == QDBusError::errorString(gone))
            return AutomationError(PeerGone, name.toStdString(), message);
    // Every other error name, and an automation error with malformed details, becomes
    // err::InvalidCall.
    return AutomationError(err::InvalidCall, name.toStdString(), message);
}

AutomationError errorFromReply(const QDBusMessage& reply) {
    return errorFromReply(reply.errorName(), reply.errorMessage(), reply.arguments());
}

AutomationError peerGoneError(const QString& peer) {
    return AutomationError(PeerGone, peer.toStdString(),
                           "The remote server machine does not exist or is unavailable");
}

}  // namespace quorbel::bus
