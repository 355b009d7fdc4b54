// Arbitrary bytes as a message to the bus bridge. The first byte chooses: the body of an incoming
// call Invoke(s member, y kind, av args) or of a reply (v result, av args) behind a fixed
// header, or (its second bit set) a whole message, header and all.
//
// A direct connection reads the bytes with the bridge's own D-Bus reader. libdbus checks them
// as it checks a message off the wire; what it accepts, a real peer-to-peer connection carries
// into QtDBus, whose message the bridge's reader takes apart as the bus route does, with a
// mapper that lets every well-formed reference through.
//
// Checks besides surviving it: the reader accepts the message or refuses it with its own error
// (MarshalError); what it accepts stays within its limits and, written again, reads back alike;
// the direct reader accepts nothing libdbus refuses; both routes agree on whether to accept a
// message libdbus lets through and on what it holds; what the direct reader accepts, the
// direct writer writes again in a form libdbus accepts and that reads back alike.
#include <dbus/dbus.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QDBusServer>
#include <QDBusVirtualObject>
#include <QEventLoop>
#include <QTimer>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "automation/VariantArray.h"
#include "bus/BusProtocol.h"
#include "bus/BusTypes.h"
#include "bus/DirectMessage.h"
#include "bus/VariantMarshal.h"

using namespace quorbel;
using namespace quorbel::bus;

namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

// Stands for an object a message named; never called.
class StandIn : public Dispatch {
  protected:
    Variant invokeMember(std::string_view member, InvokeKind, std::span<Variant>) override {
        throw AutomationError::standard(err::MemberNotSupported, std::string(member));
    }
};

// Hands every reference through as a stand-in, and each stand-in back as its reference.
class PassingMapper : public ObjectMapper {
  public:
    BusObjectRef exportObject(const DispatchPtr& object) override { return refs_.at(object.get()); }
    DispatchPtr importObject(const BusObjectRef& ref) override {
        if (!isValidBusName(ref.service))
            fail("a reference with the bus name \"" + ref.service.toStdString() + "\" got through");
        auto object = std::make_shared<StandIn>();
        refs_[object.get()] = ref;
        return object;
    }

  private:
    std::map<const Dispatch*, BusObjectRef> refs_;
};

// A value's type and content as text, references by their bus name and path; counts the values
// in it. Doubles by their bits, so that NaN equals itself.
std::string describe(const Variant& v, PassingMapper& mapper, size_t& values) {
    ++values;
    std::string text = std::to_string(int(v.type())) + ":";
    switch (v.type()) {
        case VarType::Int16:
            return text + std::to_string(v.toInt16());
        case VarType::Int32:
            return text + std::to_string(v.toInt32());
        case VarType::Bool:
            return text + (v.toBool() ? "t" : "f");
        case VarType::String:
            return text + std::to_string(v.toString().size()) + ":" + v.toString();
        case VarType::Double: {
            const double d = v.toDouble();
            uint64_t bits = 0;
            std::memcpy(&bits, &d, sizeof bits);
            return text + std::to_string(bits);
        }
        case VarType::Object: {
            if (!v.toObject())
                return text + "nothing";
            const BusObjectRef ref = mapper.exportObject(v.toObject());
            return text + ref.service.toStdString() + " " + ref.path.path().toStdString();
        }
        case VarType::Array: {
            const VariantArray& array = *v.toArray();
            for (int d = 1; d <= array.dimensions(); ++d)
                text += "[" + std::to_string(array.lowerBound(d)) + "," +
                        std::to_string(array.upperBound(d)) + "]";
            std::vector<int32_t> index;
            for (int d = 1; d <= array.dimensions(); ++d) index.push_back(array.lowerBound(d));
            for (size_t n = 0; n < array.size(); ++n) {
                text += "(" + describe(array.at(index), mapper, values) + ")";
                for (size_t d = 0; d < index.size(); ++d) {
                    if (++index[d] <= array.upperBound(int(d) + 1))
                        break;
                    index[d] = array.lowerBound(int(d) + 1);
                }
            }
            return text;
        }
        default:
            return text;
    }
}

std::string describe(const std::vector<Variant>& list, PassingMapper& mapper, size_t& values) {
    std::string text;
    for (const Variant& v : list) text += "(" + describe(v, mapper, values) + ")";
    return text;
}

// What was read is within the limits, and reads back alike once written again.
void checkRead(const Variant* result, const std::vector<Variant>& args, PassingMapper& mapper) {
    if (args.size() > size_t(limits::MaxArguments))
        fail("more arguments than the limit were read");
    size_t values = 0;
    const std::string before =
        (result ? describe(*result, mapper, values) : "") + describe(args, mapper, values);
    if (values > limits::MaxValues + 1)
        fail("more values than the limit were read");
    std::vector<Variant> again = fromBusList(QVariant::fromValue(toBusList(args, mapper)), mapper);
    size_t ignored = 0;
    std::string after = describe(again, mapper, ignored);
    if (result)
        after = describe(fromBus(toBus(*result, mapper), mapper), mapper, ignored) + after;
    if (before != after)
        fail("read back differently:\n  " + before + "\n  " + after);
}

// What the reader makes of a message: its values as text, or "refused".
std::string readMessage(bool invoke, const QString& signature,
                        const std::function<QVariantList()>& arguments) {
    PassingMapper mapper;
    try {
        size_t values = 0;
        if (invoke) {
            const InvokeCall call = readInvoke(signature, arguments(), mapper);
            checkRead(nullptr, call.args, mapper);
            return call.member + describe(call.args, mapper, values);
        }
        const InvokeReply reply = readReply(arguments(), mapper);
        checkRead(&reply.result, reply.args, mapper);
        return describe(reply.result, mapper, values) + describe(reply.args, mapper, values);
    } catch (const MarshalError&) {
        return "refused";  // the reader's own refusal
    } catch (const std::exception& e) {
        fail(std::string("escaped the reader: ") + e.what());
    }
}

std::string readMessage(const QDBusMessage& message) {
    return readMessage(message.member() == QLatin1String("Invoke"), message.signature(),
                       [&] { return message.arguments(); });
}

std::string readDirect(const DirectMessage& message) {
    return readMessage(message.member() == QLatin1String("Invoke"), message.signature(),
                       [&] { return message.arguments(); });
}

bool libdbusAccepts(const QByteArray& wire) {
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* message = dbus_message_demarshal(wire.constData(), int(wire.size()), &error);
    dbus_error_free(&error);
    if (message)
        dbus_message_unref(message);
    return message != nullptr;
}

// The direct reader's verdict on whole bytes: nullopt when it refuses them outright (header),
// "refused" when it refuses the body.
std::optional<DirectMessage> readWire(const QByteArray& wire, bool& bodyRead) {
    DirectMessage message;
    QString why;
    bodyRead = false;
    if (!DirectMessage::fromWire(wire, message, why))
        return std::nullopt;
    try {
        message.arguments();
        bodyRead = true;
    } catch (const MarshalError&) {
    }
    return message;
}

// A value in its wire form as text: type and content, doubles by their bits.
std::string describeWire(const QVariant& value) {
    const QMetaType type = value.metaType();
    std::string text = std::string(type.name() ? type.name() : "none") + ":";
    if (type == QMetaType::fromType<QDBusVariant>())
        return text + describeWire(value.value<QDBusVariant>().variant());
    if (type == QMetaType::fromType<QVariantList>()) {
        for (const QVariant& element : value.value<QVariantList>())
            text += "(" + describeWire(element) + ")";
        return text;
    }
    if (type == QMetaType::fromType<QVariantMap>()) {
        const QVariantMap map = value.value<QVariantMap>();
        for (auto entry = map.begin(); entry != map.end(); ++entry)
            text += "(" + entry.key().toStdString() + "=" + describeWire(entry.value()) + ")";
        return text;
    }
    if (type == QMetaType::fromType<BusObjectRef>()) {
        const BusObjectRef ref = value.value<BusObjectRef>();
        return text + ref.service.toStdString() + " " + ref.path.path().toStdString();
    }
    if (type == QMetaType::fromType<BusArray>()) {
        const BusArray array = value.value<BusArray>();
        for (const BusBound& bound : array.bounds)
            text += "[" + std::to_string(bound.lower) + "," + std::to_string(bound.upper) + "]";
        for (const QVariant& element : array.elements) text += "(" + describeWire(element) + ")";
        return text;
    }
    if (type == QMetaType::fromType<double>()) {
        const double d = value.toDouble();
        uint64_t bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        return text + std::to_string(bits);
    }
    if (type == QMetaType::fromType<QDBusObjectPath>())
        return text + value.value<QDBusObjectPath>().path().toStdString();
    if (type == QMetaType::fromType<QDBusSignature>())
        return text + value.value<QDBusSignature>().signature().toStdString();
    if (type == QMetaType::fromType<QString>())
        return text + value.toString().toStdString();
    if (type == QMetaType::fromType<qulonglong>())
        return text + std::to_string(value.toULongLong());
    return text + std::to_string(value.toLongLong());  // the other integers, and booleans
}

std::string describeWire(const QVariantList& values) {
    std::string text;
    for (const QVariant& value : values) text += "(" + describeWire(value) + ")";
    return text;
}

// A value as read, in the form the writer takes: reading gives the elements of av and a{sv} as
// variants, writing wraps each element in one itself.
QVariant asWritten(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        return QVariant::fromValue(QDBusVariant(asWritten(value.value<QDBusVariant>().variant())));
    if (value.metaType() == QMetaType::fromType<QVariantList>()) {
        QVariantList list;
        for (const QVariant& element : value.value<QVariantList>())
            list.append(asWritten(element.value<QDBusVariant>().variant()));
        return list;
    }
    if (value.metaType() == QMetaType::fromType<QVariantMap>()) {
        QVariantMap map;
        const QVariantMap read = value.value<QVariantMap>();
        for (auto entry = read.begin(); entry != read.end(); ++entry)
            map.insert(entry.key(), asWritten(entry.value().value<QDBusVariant>().variant()));
        return map;
    }
    if (value.metaType() == QMetaType::fromType<BusArray>()) {
        BusArray array = value.value<BusArray>();
        for (QVariant& element : array.elements) element = asWritten(element);
        return QVariant::fromValue(array);
    }
    return value;
}

// What the direct reader took whole, written again by the direct writer: libdbus accepts it and
// it reads back with the same values. (The writer has no form for the types no automation value
// has, such as 64-bit integers; those are refused with MarshalError.)
void checkWrittenAgain(const DirectMessage& message) {
    const QVariantList arguments = message.arguments();
    QVariantList written;
    for (const QVariant& argument : arguments) written.append(asWritten(argument));
    DirectMessage again;
    try {
        again = DirectMessage::methodCall("/", "org.quorbel.Fuzz", "Again", written);
    } catch (const MarshalError&) {
        return;
    }
    QByteArray wire = again.wire();
    const quint32 serial = 7;
    std::memcpy(wire.data() + 8, &serial, 4);
    if (!libdbusAccepts(wire))
        fail("libdbus refuses what the direct writer wrote");
    DirectMessage back;
    QString why;
    if (!DirectMessage::fromWire(wire, back, why))
        fail("the direct reader refuses what the direct writer wrote: " + why.toStdString());
    const std::string before = describeWire(arguments);
    const std::string after = describeWire(back.arguments());
    if (before != after)
        fail("written again, read differently:\n  " + before + "\n  " + after);
}

// The receiving end: QtDBus hands it every message of the connection.
class Receiver : public QDBusVirtualObject {
  public:
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        const std::string verdict = readMessage(message);
        if (verdict != expected)
            fail("the two readers disagree:\n  direct: " + expected + "\n  QtDBus: " + verdict);
        ++received;
        if (loop)
            loop->quit();
        return true;
    }
    QString introspect(const QString&) const override { return {}; }

    int received = 0;
    QEventLoop* loop = nullptr;
    std::string expected;  // what the direct reading made of the message on its way
};

struct Channel {
    QDBusServer* server = nullptr;
    QDBusConnection* peer = nullptr;
    Receiver receiver;
    DBusConnection* sender = nullptr;
    std::vector<char> headers[2];  // the Invoke call's, the reply form's
};

Channel* channel = nullptr;

// The header of a message with the given member and body signature: a message with an empty
// body of that signature, marshalled, without its body.
std::vector<char> headerOf(const char* member, bool invoke) {
    DBusMessage* m =
        dbus_message_new_method_call(nullptr, "/org/quorbel/objects/1", Interface, member);
    dbus_message_set_no_reply(m, TRUE);
    DBusMessageIter it;
    DBusMessageIter sub;
    dbus_message_iter_init_append(m, &it);
    if (invoke) {
        const char* empty = "";
        unsigned char kind = 0;
        dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &empty);
        dbus_message_iter_append_basic(&it, DBUS_TYPE_BYTE, &kind);
    } else {
        unsigned char tag = 0;
        dbus_message_iter_open_container(&it, DBUS_TYPE_VARIANT, "y", &sub);
        dbus_message_iter_append_basic(&sub, DBUS_TYPE_BYTE, &tag);
        dbus_message_iter_close_container(&it, &sub);
    }
    dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "v", &sub);
    dbus_message_iter_close_container(&it, &sub);
    dbus_message_set_serial(m, 1);
    char* bytes = nullptr;
    int length = 0;
    if (!dbus_message_marshal(m, &bytes, &length))
        fail("cannot marshal the header");
    uint32_t body = 0;
    std::memcpy(&body, bytes + 4, 4);
    std::vector<char> header(bytes, bytes + length - body);
    dbus_free(bytes);
    dbus_message_unref(m);
    return header;
}

void setUp() {
    channel = new Channel;
    channel->server = new QDBusServer("unix:tmpdir=/tmp");
    if (!channel->server->isConnected())
        fail("no peer-to-peer server: " + channel->server->lastError().message().toStdString());
    QObject::connect(
        channel->server, &QDBusServer::newConnection, [](const QDBusConnection& connection) {
            channel->peer = new QDBusConnection(connection);
            channel->peer->registerVirtualObject("/", &channel->receiver, QDBusConnection::SubPath);
        });
    DBusError error;
    dbus_error_init(&error);
    const QByteArray address = channel->server->address().toUtf8();
    channel->sender = dbus_connection_open_private(address.constData(), &error);
    if (!channel->sender)
        fail(std::string("cannot connect: ") + error.message);
    // A message before the receiver is registered would be answered by QtDBus, not read.
    QEventLoop wait;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        dbus_connection_read_write(channel->sender, 0);
        if (channel->peer)
            wait.quit();
    });
    poll.start(5);
    QTimer::singleShot(10000, &wait, &QEventLoop::quit);
    wait.exec();
    if (!channel->peer)
        fail("the peer-to-peer connection was not set up");
    channel->headers[0] = headerOf("Invoke", true);
    channel->headers[1] = headerOf("Reply", false);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    QByteArray wire;
    const bool whole = data[0] & 2;
    if (whole) {
        wire = QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    } else {
        const std::vector<char>& header = channel->headers[data[0] & 1];
        wire = QByteArray(header.data(), qsizetype(header.size()));
        wire.append(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
        const uint32_t body = uint32_t(size - 1);
        std::memcpy(wire.data() + 4, &body, 4);  // the header is little-endian ('l')
    }
    bool bodyRead = false;
    const std::optional<DirectMessage> direct = readWire(wire, bodyRead);
    const bool libdbus = libdbusAccepts(wire);
    if (direct && bodyRead && !libdbus)
        fail("the direct reader accepts a message libdbus refuses");
    if (direct && bodyRead)
        checkWrittenAgain(*direct);
    if (!libdbus || whole)
        return 0;  // the bridge's reading of a fixed header's messages is compared below
    if (!direct)
        fail("the direct reader refuses a header libdbus accepts");
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* message = dbus_message_demarshal(wire.data(), int(wire.size()), &error);
    if (!message) {
        dbus_error_free(&error);
        return 0;  // libdbus would not have let it through either
    }
    channel->receiver.expected = readDirect(*direct);
    const int before = channel->receiver.received;
    if (!dbus_connection_send(channel->sender, message, nullptr))
        fail("cannot send");
    dbus_message_unref(message);
    dbus_connection_flush(channel->sender);
    QEventLoop loop;
    channel->receiver.loop = &loop;
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    if (channel->receiver.received == before)
        loop.exec();
    channel->receiver.loop = nullptr;
    if (channel->receiver.received == before)
        fail("a message libdbus accepted did not arrive");
    return 0;
}
