// Arbitrary bytes as the body of a message to the bus bridge: an incoming call
// Invoke(s member, y kind, av args) or a reply (v result, av args), chosen by the first byte.
// The body gets a fixed header, libdbus checks the message as it checks one off the wire, and a
// real peer-to-peer connection carries it into QtDBus, whose message the bridge's reader takes
// apart with a mapper that lets every well-formed reference through. The same message is read
// as a direct connection reads it (libdbus's message, without QtDBus).
//
// Checks besides surviving it: the reader accepts the message or refuses it with its own error
// (MarshalError); what it accepts stays within its limits and, written again, reads back alike;
// both ways of reading agree on whether to accept it and on what it holds.
#include <dbus/dbus.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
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
#include <string>
#include <vector>

#include "automation/VariantArray.h"
#include "bus/BusProtocol.h"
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

std::string readDirect(DBusMessage* raw) {
    const DirectMessage message = DirectMessage::share(raw);
    return readMessage(message.member() == QLatin1String("Invoke"), message.signature(),
                       [&] { return message.arguments(); });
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
    const std::vector<char>& header = channel->headers[data[0] & 1];
    std::vector<char> wire(header);
    wire.insert(wire.end(), data + 1, data + size);
    const uint32_t body = uint32_t(size - 1);
    std::memcpy(wire.data() + 4, &body, 4);  // the header is little-endian ('l')
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* message = dbus_message_demarshal(wire.data(), int(wire.size()), &error);
    if (!message) {
        dbus_error_free(&error);
        return 0;  // libdbus would not have let it through either
    }
    channel->receiver.expected = readDirect(message);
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
