#include "bus/DirectMessage.h"

#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>
#include <new>

#include "bus/BusTypes.h"
#include "bus/VariantMarshal.h"

namespace quorbel::bus {

namespace {

void check(dbus_bool_t appended) {
    if (!appended)
        throw std::bad_alloc();  // libdbus refuses only when out of memory
}

void appendString(DBusMessageIter* it, int type, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const char* data = bytes.constData();
    check(dbus_message_iter_append_basic(it, type, &data));
}

template <typename T>
void appendBasic(DBusMessageIter* it, int type, T value) {
    check(dbus_message_iter_append_basic(it, type, &value));
}

void appendValue(DBusMessageIter* it, const QVariant& value);

// A container opened on it and closed again, even when an append throws.
class Container {
  public:
    Container(DBusMessageIter* parent, int type, const char* signature) : parent_(parent) {
        check(dbus_message_iter_open_container(parent, type, signature, &inner));
    }
    ~Container() {
        if (open_)
            dbus_message_iter_abandon_container(parent_, &inner);
    }
    void close() {
        open_ = false;
        check(dbus_message_iter_close_container(parent_, &inner));
    }
    DBusMessageIter inner{};

  private:
    DBusMessageIter* parent_;
    bool open_ = true;
};

// The D-Bus signature of a value as the content of a variant.
const char* signatureOf(const QVariant& value) {
    switch (value.metaType().id()) {
        case QMetaType::UChar:
            return "y";
        case QMetaType::Short:
            return "n";
        case QMetaType::Int:
            return "i";
        case QMetaType::UInt:
            return "u";
        case QMetaType::Double:
            return "d";
        case QMetaType::Bool:
            return "b";
        case QMetaType::QString:
            return "s";
        default:
            break;
    }
    if (value.metaType() == QMetaType::fromType<BusObjectRef>())
        return ObjectRefSignature;
    if (value.metaType() == QMetaType::fromType<BusArray>())
        return ArraySignature;
    if (value.metaType() == QMetaType::fromType<QVariantList>())
        return "av";
    if (value.metaType() == QMetaType::fromType<QVariantMap>())
        return "a{sv}";
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        return "v";
    throw MarshalError(std::string("cannot send a value of the type ") +
                       (value.typeName() ? value.typeName() : "none"));
}

void appendVariant(DBusMessageIter* it, const QVariant& content) {
    Container variant(it, DBUS_TYPE_VARIANT, signatureOf(content));
    appendValue(&variant.inner, content);
    variant.close();
}

void appendArray(DBusMessageIter* it, const BusArray& array) {
    Container structure(it, DBUS_TYPE_STRUCT, nullptr);
    {
        Container bounds(&structure.inner, DBUS_TYPE_ARRAY, "(ii)");
        for (const BusBound& bound : array.bounds) {
            Container pair(&bounds.inner, DBUS_TYPE_STRUCT, nullptr);
            appendBasic<dbus_int32_t>(&pair.inner, DBUS_TYPE_INT32, bound.lower);
            appendBasic<dbus_int32_t>(&pair.inner, DBUS_TYPE_INT32, bound.upper);
            pair.close();
        }
        bounds.close();
    }
    {
        Container elements(&structure.inner, DBUS_TYPE_ARRAY, "v");
        for (const QVariant& element : array.elements) appendVariant(&elements.inner, element);
        elements.close();
    }
    structure.close();
}

void appendValue(DBusMessageIter* it, const QVariant& value) {
    switch (value.metaType().id()) {
        case QMetaType::UChar:
            return appendBasic<unsigned char>(it, DBUS_TYPE_BYTE, value.value<uchar>());
        case QMetaType::Short:
            return appendBasic<dbus_int16_t>(it, DBUS_TYPE_INT16, value.value<short>());
        case QMetaType::Int:
            return appendBasic<dbus_int32_t>(it, DBUS_TYPE_INT32, value.value<int>());
        case QMetaType::UInt:
            return appendBasic<dbus_uint32_t>(it, DBUS_TYPE_UINT32, value.value<uint>());
        case QMetaType::Double:
            return appendBasic<double>(it, DBUS_TYPE_DOUBLE, value.value<double>());
        case QMetaType::Bool:
            return appendBasic<dbus_bool_t>(it, DBUS_TYPE_BOOLEAN, value.value<bool>());
        case QMetaType::QString:
            return appendString(it, DBUS_TYPE_STRING, value.value<QString>());
        default:
            break;
    }
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        return appendVariant(it, value.value<QDBusVariant>().variant());
    if (value.metaType() == QMetaType::fromType<BusObjectRef>()) {
        const BusObjectRef ref = value.value<BusObjectRef>();
        Container structure(it, DBUS_TYPE_STRUCT, nullptr);
        appendString(&structure.inner, DBUS_TYPE_STRING, ref.service);
        appendString(&structure.inner, DBUS_TYPE_OBJECT_PATH, ref.path.path());
        return structure.close();
    }
    if (value.metaType() == QMetaType::fromType<BusArray>())
        return appendArray(it, value.value<BusArray>());
    if (value.metaType() == QMetaType::fromType<QVariantList>()) {
        Container array(it, DBUS_TYPE_ARRAY, "v");
        for (const QVariant& element : value.value<QVariantList>())
            appendVariant(&array.inner, element);
        return array.close();
    }
    if (value.metaType() == QMetaType::fromType<QVariantMap>()) {
        Container array(it, DBUS_TYPE_ARRAY, "{sv}");
        const QVariantMap map = value.value<QVariantMap>();
        for (auto entry = map.begin(); entry != map.end(); ++entry) {
            Container pair(&array.inner, DBUS_TYPE_DICT_ENTRY, nullptr);
            appendString(&pair.inner, DBUS_TYPE_STRING, entry.key());
            appendVariant(&pair.inner, entry.value());
            pair.close();
        }
        return array.close();
    }
    signatureOf(value);  // throws: no wire form
}

void appendArguments(DBusMessage* message, const QVariantList& arguments) {
    DBusMessageIter it;
    dbus_message_iter_init_append(message, &it);
    for (const QVariant& argument : arguments) appendValue(&it, argument);
}

// Reads a message's values with the limits the bridge applies to every peer: the elements of
// lists and arrays are counted as they are read, so no message can make it build more than
// MaxValues of them.
class Reader {
  public:
    QVariant value(DBusMessageIter* it);

  private:
    void count() {
        if (++values_ > limits::MaxValues)
            throw MarshalError("more than " + std::to_string(limits::MaxValues) +
                               " values in one message");
    }
    QVariant array(DBusMessageIter* it, const QString& signature);
    QVariant structure(DBusMessageIter* it, const QString& signature);
    BusArray automationArray(DBusMessageIter* it);

    size_t values_ = 0;
};

QString signatureAt(DBusMessageIter* it) {
    char* signature = dbus_message_iter_get_signature(it);
    const QString text = QString::fromUtf8(signature ? signature : "");
    dbus_free(signature);
    return text;
}

template <typename T>
T basic(DBusMessageIter* it) {
    T value{};
    dbus_message_iter_get_basic(it, &value);
    return value;
}

QString text(DBusMessageIter* it) {
    return QString::fromUtf8(basic<const char*>(it));
}

QVariant Reader::value(DBusMessageIter* it) {
    switch (dbus_message_iter_get_arg_type(it)) {
        case DBUS_TYPE_BYTE:
            return QVariant::fromValue(uchar(basic<unsigned char>(it)));
        case DBUS_TYPE_BOOLEAN:
            return QVariant::fromValue(bool(basic<dbus_bool_t>(it)));
        case DBUS_TYPE_INT16:
            return QVariant::fromValue(short(basic<dbus_int16_t>(it)));
        case DBUS_TYPE_UINT16:
            return QVariant::fromValue(ushort(basic<dbus_uint16_t>(it)));
        case DBUS_TYPE_INT32:
            return QVariant::fromValue(int(basic<dbus_int32_t>(it)));
        case DBUS_TYPE_UINT32:
            return QVariant::fromValue(uint(basic<dbus_uint32_t>(it)));
        case DBUS_TYPE_INT64:
            return QVariant::fromValue(qlonglong(basic<dbus_int64_t>(it)));
        case DBUS_TYPE_UINT64:
            return QVariant::fromValue(qulonglong(basic<dbus_uint64_t>(it)));
        case DBUS_TYPE_DOUBLE:
            return QVariant::fromValue(basic<double>(it));
        case DBUS_TYPE_STRING:
            return QVariant::fromValue(text(it));
        case DBUS_TYPE_OBJECT_PATH:
            return QVariant::fromValue(QDBusObjectPath(text(it)));
        case DBUS_TYPE_SIGNATURE:
            return QVariant::fromValue(QDBusSignature(text(it)));
        case DBUS_TYPE_VARIANT: {
            DBusMessageIter inner;
            dbus_message_iter_recurse(it, &inner);
            return QVariant::fromValue(QDBusVariant(value(&inner)));
        }
        case DBUS_TYPE_ARRAY:
            return array(it, signatureAt(it));
        case DBUS_TYPE_STRUCT:
            return structure(it, signatureAt(it));
        default:
            break;
    }
    throw MarshalError("no automation value has the D-Bus type " +
                       signatureAt(it).left(300).toStdString());
}

QVariant Reader::array(DBusMessageIter* it, const QString& signature) {
    DBusMessageIter element;
    dbus_message_iter_recurse(it, &element);
    if (signature == QLatin1String("av")) {
        QVariantList list;
        for (; dbus_message_iter_get_arg_type(&element) != DBUS_TYPE_INVALID;
             dbus_message_iter_next(&element)) {
            count();
            list.append(value(&element));
        }
        return list;
    }
    if (signature == QLatin1String("a{sv}")) {
        QVariantMap map;
        for (; dbus_message_iter_get_arg_type(&element) != DBUS_TYPE_INVALID;
             dbus_message_iter_next(&element)) {
            count();
            DBusMessageIter entry;
            dbus_message_iter_recurse(&element, &entry);
            const QString key = text(&entry);
            dbus_message_iter_next(&entry);
            map.insert(key, value(&entry));
        }
        return map;
    }
    throw MarshalError("no automation value has the D-Bus type " +
                       signature.left(300).toStdString());
}

QVariant Reader::structure(DBusMessageIter* it, const QString& signature) {
    DBusMessageIter field;
    dbus_message_iter_recurse(it, &field);
    if (signature == QLatin1String(ObjectRefSignature)) {
        BusObjectRef ref;
        ref.service = text(&field);
        dbus_message_iter_next(&field);
        ref.path = QDBusObjectPath(text(&field));
        return QVariant::fromValue(ref);
    }
    if (signature == QLatin1String(ArraySignature))
        return QVariant::fromValue(automationArray(&field));
    throw MarshalError("no automation value has the D-Bus type " +
                       signature.left(300).toStdString());
}

BusArray Reader::automationArray(DBusMessageIter* field) {
    BusArray wire;
    DBusMessageIter bound;
    dbus_message_iter_recurse(field, &bound);
    for (; dbus_message_iter_get_arg_type(&bound) != DBUS_TYPE_INVALID;
         dbus_message_iter_next(&bound)) {
        if (wire.bounds.size() >= limits::MaxDimensions)
            throw MarshalError("an array has at most " + std::to_string(limits::MaxDimensions) +
                               " dimensions");
        DBusMessageIter pair;
        dbus_message_iter_recurse(&bound, &pair);
        BusBound b;
        b.lower = basic<dbus_int32_t>(&pair);
        dbus_message_iter_next(&pair);
        b.upper = basic<dbus_int32_t>(&pair);
        wire.bounds.append(b);
    }
    dbus_message_iter_next(field);
    DBusMessageIter element;
    dbus_message_iter_recurse(field, &element);
    for (; dbus_message_iter_get_arg_type(&element) != DBUS_TYPE_INVALID;
         dbus_message_iter_next(&element)) {
        count();
        DBusMessageIter content;
        dbus_message_iter_recurse(&element, &content);
        wire.elements.append(value(&content));
    }
    return wire;
}

}  // namespace

DirectMessage DirectMessage::adopt(DBusMessage* message) {
    return DirectMessage(message);
}

DirectMessage DirectMessage::share(DBusMessage* message) {
    return DirectMessage(message ? dbus_message_ref(message) : nullptr);
}

DirectMessage DirectMessage::methodCall(const QString& path, const char* interface,
                                        const char* member, const QVariantList& arguments) {
    const QByteArray pathBytes = path.toUtf8();
    DirectMessage call(
        dbus_message_new_method_call(nullptr, pathBytes.constData(), interface, member));
    if (call.isNull())
        throw std::bad_alloc();
    appendArguments(call.message_, arguments);
    return call;
}

DirectMessage DirectMessage::reply(const QVariantList& arguments) const {
    DirectMessage answer(dbus_message_new_method_return(message_));
    if (answer.isNull())
        throw std::bad_alloc();
    appendArguments(answer.message_, arguments);
    return answer;
}

DirectMessage DirectMessage::errorReply(const QString& name, const QString& text,
                                        const QVariantList& details) const {
    const QByteArray nameBytes = name.toUtf8();
    const QByteArray textBytes = text.toUtf8();
    DirectMessage answer(
        dbus_message_new_error(message_, nameBytes.constData(), textBytes.constData()));
    if (answer.isNull())
        throw std::bad_alloc();
    appendArguments(answer.message_, details);
    return answer;
}

DirectMessage::DirectMessage(const DirectMessage& other)
    : message_(other.message_ ? dbus_message_ref(other.message_) : nullptr) {}

DirectMessage& DirectMessage::operator=(DirectMessage other) {
    std::swap(message_, other.message_);
    return *this;
}

DirectMessage::DirectMessage(DirectMessage&& other) noexcept : message_(other.message_) {
    other.message_ = nullptr;
}

DirectMessage::~DirectMessage() {
    if (message_)
        dbus_message_unref(message_);
}

bool DirectMessage::isReply() const {
    return type() == DBUS_MESSAGE_TYPE_METHOD_RETURN || type() == DBUS_MESSAGE_TYPE_ERROR;
}

namespace {
QString field(const char* value) {
    return value ? QString::fromUtf8(value) : QString();
}
}  // namespace

QString DirectMessage::path() const {
    return field(dbus_message_get_path(message_));
}

QString DirectMessage::interface() const {
    return field(dbus_message_get_interface(message_));
}

QString DirectMessage::member() const {
    return field(dbus_message_get_member(message_));
}

QString DirectMessage::signature() const {
    return field(dbus_message_get_signature(message_));
}

QString DirectMessage::errorName() const {
    return field(dbus_message_get_error_name(message_));
}

QString DirectMessage::errorMessage() const {
    DBusMessageIter it;
    if (!dbus_message_iter_init(message_, &it) ||
        dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_STRING)
        return {};
    return text(&it);
}

QVariantList DirectMessage::arguments() const {
    QVariantList values;
    DBusMessageIter it;
    if (!dbus_message_iter_init(message_, &it))
        return values;
    Reader reader;
    do {
        if (values.size() >= limits::MaxArguments)
            throw MarshalError("more than " + std::to_string(limits::MaxArguments) + " arguments");
        values.append(reader.value(&it));
    } while (dbus_message_iter_next(&it));
    return values;
}

}  // namespace quorbel::bus
