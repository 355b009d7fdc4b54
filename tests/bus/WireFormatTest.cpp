/*
 * Checks DirectMessage and its wire helpers against the D-Bus message format. Messages built by
 * methodCall, reply and errorReply are turned into bytes and given a serial. They are parsed back
 * with fromWire and compared through describe, which prints each value with its exact type, so a
 * changed type or double bit shows. Other tests build bytes by hand with Assembler and assemble,
 * apart from the writer. These check the exact bytes written, reading in both byte orders,
 * messageLength on partial input, and the refusal of malformed headers and bodies. fromWire checks
 * the header, and body values are decoded and checked only when arguments() is called.
 */
#include <gtest/gtest.h>

#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QStringList>
#include <QSysInfo>
#include <QtEndian>
#include <cstring>
#include <functional>
#include <limits>

#include "bus/BusTypes.h"
#include "bus/DirectMessage.h"
#include "bus/VariantMarshal.h"
#include "bus/WireReader.h"
#include "bus/WireWriter.h"

using namespace quorbel::bus;

namespace {

bool littleEndianHost() {
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian;
}

// Wraps a value in a D-Bus variant, the form that a v argument, a list element or a map value
// takes.
QVariant v(const QVariant& content) {
    return QVariant::fromValue(QDBusVariant(content));
}

template <typename T>
QVariant of(T value) {
    return QVariant::fromValue(value);
}

// Reinterprets 64 bits as a double, so tests can use exact patterns such as a NaN payload or a
// subnormal that no literal gives.
double fromBits(quint64 bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Declared ahead because the list overload and the value overload call each other for nested
// containers.
QString describe(const QVariant& value);

QString describe(const QVariantList& list) {
    QStringList items;
    for (const QVariant& item : list) items << describe(item);
    return "[" + items.join(", ") + "]";
}

// A value with its exact type, doubles by their bits, so that two values compare exactly.
QString describe(const QVariant& value) {
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<QDBusVariant>())
        return "v(" + describe(value.value<QDBusVariant>().variant()) + ")";
    if (type == QMetaType::fromType<QVariantList>())
        return describe(value.value<QVariantList>());
    if (type == QMetaType::fromType<QVariantMap>()) {
        const QVariantMap map = value.value<QVariantMap>();
        QStringList entries;
        // QVariantMap iterates in key order, so two equal maps print the same text.
        for (auto entry = map.begin(); entry != map.end(); ++entry)
            entries << "'" + entry.key() + "': " + describe(entry.value());
        return "{" + entries.join(", ") + "}";
    }
    if (type == QMetaType::fromType<BusArray>()) {
        const BusArray array = value.value<BusArray>();
        QStringList bounds;
        // Each dimension prints as lower..upper, so bounds {-1, 0} and {5, 5} give array(-1..0
        // 5..5).
        for (const BusBound& bound : array.bounds)
            bounds << QString("%1..%2").arg(bound.lower).arg(bound.upper);
        return "array(" + bounds.join(" ") + ")" + describe(array.elements);
    }
    if (type == QMetaType::fromType<BusObjectRef>()) {
        const BusObjectRef ref = value.value<BusObjectRef>();
        return "ref('" + ref.service + "' " + ref.path.path() + ")";
    }
    if (type == QMetaType::fromType<QDBusObjectPath>())
        return "o:" + value.value<QDBusObjectPath>().path();
    if (type == QMetaType::fromType<QDBusSignature>())
        return "g:" + value.value<QDBusSignature>().signature();
    switch (type.id()) {
        // A double prints as its bit pattern in hex, so -0.0 (8000000000000000) differs from 0.0,
        // and two NaNs match only with the same payload.
        case QMetaType::Double: {
            quint64 bits;
            const double number = value.toDouble();
            std::memcpy(&bits, &number, sizeof bits);
            return "d:" + QString::number(bits, 16);
        }
        case QMetaType::QString:
            return "s:'" + value.toString() + "'";
        // Kept apart from the signed types because toLongLong would print values above the signed
        // maximum as negative.
        case QMetaType::ULongLong:
            return "t:" + QString::number(value.toULongLong());
        case QMetaType::Bool:
            return value.toBool() ? "b:true" : "b:false";
        case QMetaType::UChar:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
            // The type name keeps int, uint, short and the others apart, so an int read back as
            // uint fails the comparison; int 5 prints as int:5.
            return QString(type.name()) + ":" + QString::number(value.toLongLong());
        // Types that no message here should carry print by name only.
        default:
            return QString("unexpected ") + type.name();
    }
}

// What a written value reads back as: the elements of a list and the values of a map come
// inside variants.
QVariant asRead(const QVariant& value) {
    // Recurses through variants first, so nesting is kept: a variant of a list becomes a variant
    // of a list whose elements are each wrapped.
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        return v(asRead(value.value<QDBusVariant>().variant()));
    if (value.metaType() == QMetaType::fromType<QVariantList>()) {
        QVariantList list;
        for (const QVariant& element : value.value<QVariantList>()) list << v(asRead(element));
        return list;
    }
    if (value.metaType() == QMetaType::fromType<QVariantMap>()) {
        QVariantMap map = value.value<QVariantMap>();
        for (QVariant& entry : map) entry = v(asRead(entry));
        return map;
    }
    if (value.metaType() == QMetaType::fromType<BusArray>()) {
        BusArray array = value.value<BusArray>();
        // BusArray elements are converted but not wrapped, matching how the round trips below
        // expect an array's elements to read back.
        for (QVariant& element : array.elements) element = asRead(element);
        return of(array);
    }
    return value;
}

QVariantList asRead(const QVariantList& values) {
    QVariantList read;
    for (const QVariant& value : values) read << asRead(value);
    return read;
}

// A message as the other end reads it, once the connection has given it a serial.
DirectMessage received(const DirectMessage& sent, quint32 serial) {
    QByteArray bytes = sent.wire();
    // A serial must be set before reading, because the reader refuses serial 0, as
    // malformedHeadersAreRefused shows.
    wire::setSerial(bytes.data(), serial);
    DirectMessage message;
    QString why;
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
    // on failure the default message is returned.
    EXPECT_TRUE(DirectMessage::fromWire(bytes, message, why)) << why.toStdString();
    return message;
}

// Two dimensions of extents 2 and 1 hold two elements. The first element is itself a
// one-dimensional array of two, so an array nests inside an array.
BusArray nestedArray() {
    BusArray inner;
    inner.bounds = {{2, 3}};
    inner.elements = {QString("in"), of(short(-1))};
    BusArray outer;
    outer.bounds = {{-1, 0}, {5, 5}};
    outer.elements = {of(inner), of(uchar(1))};
    return outer;
}

// Every value form a message carries, at the top and inside variants and containers.
QVariantList everyForm() {
    BusArray empty;
    // Bounds 0..-1 give an extent of zero, the empty array.
    empty.bounds = {{0, -1}};
    // Covers the extremes of each integer type, an empty and a non-ASCII string, a NaN, -0.0,
    // references with an empty and a non-empty service name, a variant inside a variant, and lists
    // and maps both empty and nested.
    return {
        QString(),
        QString("Grüße ✓ 𝄞"),
        of(std::numeric_limits<uint>::max()),
        of(std::numeric_limits<int>::min()),
        of(uchar(255)),
        v(of(short(-32768))),
        v(of(uchar(2))),
        v(of(int(-7))),
        v(fromBits(0x7ff8000000000123ull)),  // a NaN with a payload
        v(-0.0),
        v(fromBits(1)),  // the smallest subnormal
        v(true),
        v(false),
        v(QString("")),
        v(of(BusObjectRef{":1.42", QDBusObjectPath("/o/7")})),
        v(of(BusObjectRef{"", QDBusObjectPath("/")})),
        v(of(nestedArray())),
        v(of(empty)),
        v(v(of(int(3)))),
        QVariantList(),
        QVariantMap(),
        QVariantList{of(int(1)), QString("x"), of(nestedArray()), QVariantList{of(uchar(0))},
                     QVariantMap{{"k", 2.5}}, QVariantList()},
        QVariantMap{{"", of(int(1))}, {"ü", of(nestedArray())}, {"m", QVariantMap()}},
    };
}

}  // namespace

TEST(WireFormatTest, aCallCarriesEveryValueFormAndItsHeader) {
    const QVariantList arguments = everyForm();
    DirectMessage call =
        DirectMessage::methodCall("/org/quorbel/o_1", "org.quorbel.Dispatch", "Invoke", arguments);
    // Serial 7 is set only on the way to the reader; the reply serial stays 0 because a call
    // answers nothing.
    const DirectMessage back = received(call, 7);
    EXPECT_TRUE(back.isMethodCall());
    EXPECT_EQ(back.serial(), 7u);
    EXPECT_EQ(back.replySerial(), 0u);
    EXPECT_TRUE(back.isReplyRequired());
    EXPECT_EQ(back.path(), "/org/quorbel/o_1");
    EXPECT_EQ(back.interface(), "org.quorbel.Dispatch");
    EXPECT_EQ(back.member(), "Invoke");
    // Two strings, u, i and y come from the first five values, the fourteen v from the wrapped
    // values, and then each list writes as av and each map as a{sv}.
    EXPECT_EQ(back.signature(), "ssuiy" + QString(14, 'v') + "ava{sv}ava{sv}");
    // Compared as describe text, so exact types and double bits must match; asRead adds the
    // variants that reading puts around list elements and map values.
    EXPECT_EQ(describe(back.arguments()), describe(asRead(arguments)));

    // setNoReply changes the flags of the call already built, and the next copy read back carries
    // that flag.
    call.setNoReply();
    EXPECT_FALSE(received(call, 8).isReplyRequired());

    // A nullptr interface and no arguments read back as an empty interface, signature and argument
    // list.
    const DirectMessage bare = received(DirectMessage::methodCall("/", nullptr, "Ping", {}), 9);
    EXPECT_EQ(bare.member(), "Ping");
    EXPECT_TRUE(bare.interface().isEmpty());
    EXPECT_TRUE(bare.signature().isEmpty());
    EXPECT_TRUE(bare.arguments().isEmpty());
}

TEST(WireFormatTest, repliesAndErrorsAnswerTheSerialOfTheirCall) {
    // The distinctive serial makes a copied reply serial easy to tell apart from the serials 2, 3
    // and 4 given to the answers.
    const DirectMessage call =
        received(DirectMessage::methodCall("/o", "a.b", "Get", {QString("x")}), 0x01020304);

    // reply builds an answer to the received call and takes that call's serial as its reply
    // serial.
    const DirectMessage reply = received(call.reply(everyForm()), 2);
    EXPECT_EQ(reply.type(), wire::MethodReturn);
    EXPECT_FALSE(reply.isError());
    EXPECT_TRUE(reply.isReply());
    EXPECT_EQ(reply.replySerial(), 0x01020304u);
    // Replies read back as needing no reply, which matches the flag byte 01 in the reply bytes of
    // writesTheBytesTheFormatPrescribes.
    EXPECT_FALSE(reply.isReplyRequired());
    EXPECT_EQ(describe(reply.arguments()), describe(asRead(everyForm())));

    // An answer with no values still carries the reply serial.
    const DirectMessage empty = received(call.reply({}), 3);
    EXPECT_EQ(empty.replySerial(), 0x01020304u);
    EXPECT_TRUE(empty.arguments().isEmpty());

    const DirectMessage error = received(
        call.errorReply("org.quorbel.Dispatch.Error", "Grüße", {of(int(5)), QString("src")}), 4);
    EXPECT_TRUE(error.isError());
    EXPECT_EQ(error.errorName(), "org.quorbel.Dispatch.Error");
    EXPECT_EQ(error.replySerial(), 0x01020304u);
    EXPECT_FALSE(error.isReplyRequired());
    // The error text comes first as a string, followed by the given arguments: s for the text, i
    // for 5 and s for "src".
    EXPECT_EQ(error.signature(), "sis");
    // errorMessage reads that first string back.
    EXPECT_EQ(error.errorMessage(), "Grüße");
    EXPECT_EQ(describe(error.arguments()), "[s:'Grüße', int:5, s:'src']");
}

TEST(WireFormatTest, textsWithANulAndReferencesWithoutAPathAreNotWritten) {
    // A QString can hold U+0000, but a D-Bus string ends at its first nul, so such a text could
    // not be read back whole.
    const QString nul = QString("a") + QChar(0) + "b";
    const QVariant cases[] = {
        nul,
        v(nul),
        QVariantList{nul},
        QVariantMap{{nul, of(int(1))}},
        v(of(BusObjectRef{nul, QDBusObjectPath("/a")})),
        v(of(BusObjectRef{":1.2", QDBusObjectPath()})),
        of(qlonglong(1)),  // no wire form for the bridge
    };
    // methodCall marshals its arguments as it builds the message, so each refusal is a
    // MarshalError thrown by that call itself.
    for (const QVariant& value : cases)
        EXPECT_THROW(DirectMessage::methodCall("/", nullptr, "M", {value}), MarshalError)
            << describe(value).toStdString();
}

// The bytes themselves, assembled here from the D-Bus marshalling rules, so that a writer and
// reader sharing a mistake cannot pass the round trips together.
TEST(WireFormatTest, writesTheBytesTheFormatPrescribes) {
    if (!littleEndianHost())
        GTEST_SKIP() << "the expected bytes are little-endian";
    QByteArray call = DirectMessage::methodCall("/a", "x.y", "M", {QString("hi")}).wire();
    // setSerial writes the serial into bytes 8 to 11, the 05 00 00 00 in the first row below.
    wire::setSerial(call.data(), 5);
    // The first row is the fixed header: 'l', type 1 for a call, flags 0, version 1, body length
    // 7, serial 5 and fields length 0x37 = 55. Each field starts at a multiple of 8 from the
    // message start, the padding after the fields is not counted in 55, and one pad byte brings
    // the body to offset 72.
    EXPECT_EQ(call.toHex(' '),
              QByteArray::fromHex("6c 01 00 01  07 00 00 00  05 00 00 00  37 00 00 00"
                                  "01 01 6f 00  02 00 00 00  2f 61 00 00 00 00 00 00"
                                  "02 01 73 00  03 00 00 00  78 2e 79 00 00 00 00 00"
                                  "03 01 73 00  01 00 00 00  4d 00 00 00 00 00 00 00"
                                  "08 01 67 00  01 73 00 00"
                                  "02 00 00 00  68 69 00")
                  .toHex(' '));

    BusArray array;
    array.bounds = {{0, 1}};
    array.elements = {of(int(7)), QString("a")};
    // The call's serial becomes the reply-serial field (code 5, type u), which shows as 0d 0c 0b
    // 0a in little-endian order.
    const DirectMessage asked =
        received(DirectMessage::methodCall("/a", nullptr, "M", {}), 0x0a0b0c0d);
    QByteArray reply = asked.reply({v(of(array))}).wire();
    wire::setSerial(reply.data(), 6);
    // Flags 01 mean that no reply is expected. The body starts at 32, and its value is a variant
    // of (a(ii)av): bounds 0..1 become the pair (0, 1) in an 8-byte array, then an av of 18 bytes
    // holds int 7 and string "a", each with its signature and alignment padding.
    EXPECT_EQ(reply.toHex(' '),
              QByteArray::fromHex("6c 02 01 01  36 00 00 00  06 00 00 00  0f 00 00 00"
                                  "05 01 75 00  0d 0c 0b 0a  08 01 67 00  01 76 00 00"
                                  // (a(ii)av): the structure at 8, the bounds' array at 8
                                  "09 28 61 28  69 69 29 61  76 29 00 00  00 00 00 00"
                                  "08 00 00 00  00 00 00 00  00 00 00 00  01 00 00 00"
                                  "12 00 00 00  01 69 00 00  07 00 00 00  01 73 00 00"
                                  "01 00 00 00  61 00")
                  .toHex(' '));
}

namespace {

// D-Bus bytes assembled by hand in either byte order, aligned from the start of what it holds
// (header fields and a body both start at a multiple of 8 in their message).
class Assembler {
  public:
    explicit Assembler(bool bigEndian = false) : big_(bigEndian) {}
    QByteArray bytes;

    // Pads to a multiple of `to` counted from the start of bytes; this matches message alignment
    // only because fields and bodies begin at a multiple of 8.
    Assembler& pad(int to) {
        while (bytes.size() % to) bytes.append('\0');
        return *this;
    }
    Assembler& y(uchar value) {
        bytes.append(char(value));
        return *this;
    }
    Assembler& u16(quint16 value) { return number(value); }
    Assembler& u32(quint32 value) { return number(value); }
    Assembler& u64(quint64 value) { return number(value); }
    // A string is written as a 32-bit length that excludes the nul, then the bytes, then the nul;
    // so text("/a") adds length 2 and three bytes.
    Assembler& text(const QByteArray& utf8) {
        u32(quint32(utf8.size()));
        bytes.append(utf8);
        return y(0);
    }
    // A signature has a one-byte length and no alignment, so it follows any byte directly.
    Assembler& sig(const QByteArray& signature) {
        y(uchar(signature.size()));
        bytes.append(signature);
        return y(0);
    }
    // A header field: a structure of its code and a variant, the value still to come.
    Assembler& field(uchar code, const char* type) {
        // Each field is a structure, so it starts at 8; the signature that follows is the type of
        // the field's variant.
        pad(8);
        y(code);
        return sig(type);
    }
    // The length, the padding to the first element, then the elements.
    Assembler& array(int elementAlignment, const std::function<void(Assembler&)>& elements) {
        // A zero placeholder, patched once the elements are written.
        u32(0);
        const qsizetype lengthAt = bytes.size() - 4;
        pad(elementAlignment);
        // The length counts from after the padding to the first element. An empty array of
        // 8-aligned elements written at 0 therefore takes 8 bytes but has length 0.
        const qsizetype start = bytes.size();
        elements(*this);
        // A second Assembler encodes the length in this one's byte order.
        Assembler length(big_);
        length.u32(quint32(bytes.size() - start));
        bytes.replace(lengthAt, 4, length.bytes);
        return *this;
    }

  private:
    template <typename T>
    Assembler& number(T value) {
        // Numbers align to their own size: u16 pads to 2, u32 to 4 and u64 to 8.
        pad(sizeof(T));
        const T ordered = big_ ? qToBigEndian(value) : qToLittleEndian(value);
        bytes.append(reinterpret_cast<const char*>(&ordered), sizeof(T));
        return *this;
    }
    bool big_;
};

using Fill = std::function<void(Assembler&)>;

// The signature field is added only for a non-empty signature, so an empty one gives the header of
// a message without a body.
void callFields(Assembler& f, const QByteArray& signature) {
    f.field(wire::PathField, "o").text("/a");
    f.field(wire::MemberField, "s").text("M");
    if (!signature.isEmpty())
        f.field(wire::SignatureField, "g").sig(signature);
}

// A whole message: a call of M on /a with one string unless told otherwise.
struct Parts {
    bool big = false;
    uchar type = wire::MethodCall;
    quint32 serial = 1;
    // The defaults give a call that reads, so each test overrides only the part it breaks.
    Fill fields = [](Assembler& f) { callFields(f, "s"); };
    Fill body = [](Assembler& b) { b.text("hi"); };
};

QByteArray assemble(const Parts& parts) {
    Assembler fields(parts.big), body(parts.big), message(parts.big);
    parts.fields(fields);
    parts.body(body);
    // Flags are always 0 here; the fourth byte is the protocol version that the reader checks.
    message.y(parts.big ? 'B' : 'l').y(parts.type).y(0).y(wire::ProtocolVersion);
    // The fields' length excludes the padding after them, like the 55 of the written call, whose
    // fields end at 71 before one pad byte.
    message.u32(quint32(body.bytes.size())).u32(parts.serial).u32(quint32(fields.bytes.size()));
    // The fields start at 16, a multiple of 8, so alignment counted inside the fields Assembler
    // holds in the message too.
    message.bytes += fields.bytes;
    // The body must start at a multiple of 8, for the same reason.
    message.pad(8);
    message.bytes += body.bytes;
    return message.bytes;
}

QByteArray callWithBody(const QByteArray& signature, const Fill& body) {
    // Only the fields and the body change; the type, serial and byte order keep their defaults.
    return assemble({.fields = [&](Assembler& f) { callFields(f, signature); }, .body = body});
}

// Reads the header only; the values in the body are decoded when arguments() is called, which the
// body test relies on.
bool readsHeader(const QByteArray& bytes, QString& why) {
    DirectMessage message;
    return DirectMessage::fromWire(bytes, message, why);
}

QByteArray patched(QByteArray bytes, qsizetype at, char value) {
    bytes[at] = value;
    return bytes;
}

// A 32-bit number of a message this machine wrote, replaced.
QByteArray withNumber(QByteArray bytes, qsizetype at, quint32 value) {
    std::memcpy(bytes.data() + at, &value, 4);
    return bytes;
}

// The call of writesTheBytesTheFormatPrescribes: "/a\0" ends at 27 in the fields, which end at
// 71; the body's length is at 4 and the fields' at 12.
QByteArray writtenCall() {
    QByteArray call = DirectMessage::methodCall("/a", "x.y", "M", {QString("hi")}).wire();
    wire::setSerial(call.data(), 5);
    return call;
}

// Sixteen bytes of a little-endian call header with serial 1, enough for messageLength, which
// looks only at these.
QByteArray fixedHeader(quint32 bodyLength, quint32 fieldsLength) {
    Assembler header;
    header.y('l').y(wire::MethodCall).y(0).y(wire::ProtocolVersion);
    return header.u32(bodyLength).u32(1).u32(fieldsLength).bytes;
}

}  // namespace

TEST(WireFormatTest, readsAMessageAssembledByHandInEitherByteOrder) {
    // Each pass builds the same message in one byte order; 'B' in the first byte tells the reader
    // to read big-endian.
    for (const bool big : {true, false}) {
        const Parts parts{
            .big = big,
            .fields =
                [](Assembler& f) {
                    f.field(wire::PathField, "o").text("/b");
                    f.field(wire::InterfaceField, "s").text("x.y");
                    f.field(wire::MemberField, "s").text("Read");
                    // One value of each basic type, then a variant, a dictionary and a list, so
                    // each reading path runs in both byte orders.
                    f.field(wire::SignatureField, "g").sig("ybnqiuxtdsogva{sv}av");
                },
            .body =
                [](Assembler& b) {
                    // The boolean after the byte at 0 pads to 4 and is 32 bits wide; n and q both
                    // carry 0xfffe, which reads as -2 and as 65534.
                    b.y(0xfe).u32(1).u16(0xfffe).u16(0xfffe).u32(quint32(-3)).u32(0x01020304);
                    // x, t and d each pad to 8; d has its lowest bit set, so the reader must keep
                    // all 64 bits.
                    b.u64(quint64(-4)).u64(0x0102030405060708ull).u64(0x3ff8000000000001ull);
                    // sig("i").u32(9) is the variant: its type, then an int padded to 4.
                    b.text("Grüße").text("/p/q").sig("a{sv}").sig("i").u32(9);
                    // Dictionary entries align to 8, hence array(8) for the array and pad(8)
                    // before the entry.
                    b.array(8, [](Assembler& a) { a.pad(8).text("k").sig("s").text("w"); });
                    // av elements need no alignment, but the double inside pads to 8; the sign bit
                    // alone is -0.0.
                    b.array(1, [](Assembler& a) { a.sig("d").u64(0x8000000000000000ull); });
                },
        };
        DirectMessage message;
        QString why;
        ASSERT_TRUE(DirectMessage::fromWire(assemble(parts), message, why)) << why.toStdString();
        EXPECT_EQ(message.serial(), 1u);
        EXPECT_EQ(message.path(), "/b");
        EXPECT_EQ(message.interface(), "x.y");
        EXPECT_EQ(message.member(), "Read");
        // Top-level values come back in their own types, and b comes back as bool; the
        // dictionary's values and the list's elements come back inside variants.
        const QVariantList expected{
            of(uchar(0xfe)),
            true,
            of(short(-2)),
            of(ushort(0xfffe)),
            of(int(-3)),
            of(uint(0x01020304)),
            of(qlonglong(-4)),
            of(qulonglong(0x0102030405060708ull)),
            fromBits(0x3ff8000000000001ull),
            QString("Grüße"),
            of(QDBusObjectPath("/p/q")),
            of(QDBusSignature("a{sv}")),
            v(of(int(9))),
            QVariantMap{{"k", v(QString("w"))}},
            QVariantList{v(-0.0)},
        };
        EXPECT_EQ(describe(message.arguments()), describe(expected)) << (big ? "big" : "little");
    }
}

TEST(WireFormatTest, theLengthIsKnownOnceTheFixedHeaderIsThere) {
    QString why;
    for (const bool big : {true, false}) {
        const QByteArray message = assemble({.big = big});
        // Below the fixed header the length is unknown, so the result is 0. From the fixed header
        // on it is the whole message's length, even though the rest has not arrived.
        for (qsizetype size = 0; size <= message.size(); ++size)
            EXPECT_EQ(wire::messageLength(message.constData(), size, why),
                      size < wire::FixedHeaderBytes ? 0 : message.size())
                << size;
    }
    // A body that fills everything after the fixed header gives exactly MaxMessageBytes, so the
    // limit itself is allowed.
    const quint32 most = quint32(wire::MaxMessageBytes - wire::FixedHeaderBytes);
    EXPECT_EQ(wire::messageLength(fixedHeader(most, 0).constData(), 16, why),
              wire::MaxMessageBytes);
    // Refused: a wrong byte-order byte, version 2, a body one past the limit, the largest 32-bit
    // body length, and a fields length past the array limit. The last case is fields that, padded,
    // give 16 + 16 + most - 8, which is MaxMessageBytes + 8.
    const QByteArray refused[] = {
        patched(fixedHeader(0, 0), 0, 'x'),
        patched(fixedHeader(0, 0), 3, 2),
        fixedHeader(most + 1, 0),
        fixedHeader(0xffffffff, 0),
        fixedHeader(0, wire::MaxArrayBytes + 1),
        fixedHeader(most - 8, 16),  // its fields take the rest and more
    };
    for (const QByteArray& header : refused) {
        why.clear();
        // -1 marks a refusal, unlike 0 for too few bytes, and why must say what was wrong.
        EXPECT_EQ(wire::messageLength(header.constData(), header.size(), why), -1)
            << header.toHex(' ').toStdString();
        EXPECT_FALSE(why.isEmpty());
    }
}

TEST(WireFormatTest, malformedHeadersAreRefused) {
    QString why;
    // Both unchanged messages must read, so each case below fails only because of its one change.
    ASSERT_TRUE(readsHeader(writtenCall(), why)) << why.toStdString();
    ASSERT_TRUE(readsHeader(assemble({}), why)) << why.toStdString();
    auto call = [](const Fill& fields) { return assemble({.fields = fields}); };
    auto typed = [](uchar type, const Fill& fields) {
        return assemble({.type = type, .fields = fields});
    };
    auto withSignature = [](Assembler& f) { f.field(wire::SignatureField, "g").sig("s"); };
    auto withMember = [](Assembler& f) { f.field(wire::MemberField, "s").text("M"); };
    auto withPath = [](Assembler& f) { f.field(wire::PathField, "o").text("/a"); };
    // Offsets come from writtenCall: 27 is the first pad byte after the path in the fields, 71 is
    // the pad byte before the body, and 4 and 12 hold the lengths 7 and 55.
    const struct {
        const char* name;
        QByteArray message;
    } cases[] = {
        {"wrong endianness byte", patched(writtenCall(), 0, 'L')},
        {"protocol version 2", patched(writtenCall(), 3, 2)},
        {"serial 0", assemble({.serial = 0})},
        {"message type 0", assemble({.type = 0})},
        {"nonzero padding inside the fields", patched(writtenCall(), 27, 1)},
        {"nonzero padding before the body", patched(writtenCall(), 71, 1)},
        {"one byte more than its lengths", writtenCall() + QByteArray(1, '\0')},
        {"one byte less than its lengths", writtenCall().chopped(1)},
        {"a body length one too large", withNumber(writtenCall(), 4, 8)},
        {"a fields length one too small", withNumber(writtenCall(), 12, 54)},
        {"a call without member", call([&](Assembler& f) {
             withPath(f);
             withSignature(f);
         })},
        {"a call without path", call([&](Assembler& f) {
             withMember(f);
             withSignature(f);
         })},
        {"a reply without reply serial", typed(wire::MethodReturn, withSignature)},
        {"a reply serial 0", typed(wire::MethodCall,
                                   [&](Assembler& f) {
                                       withPath(f);
                                       withMember(f);
                                       // A reply serial of 0 is refused even on a call, where the
                                       // field is not required.
                                       f.field(wire::ReplySerialField, "u").u32(0);
                                       withSignature(f);
                                   })},
        {"an error without reply serial", typed(wire::Error,
                                                [&](Assembler& f) {
                                                    f.field(wire::ErrorNameField, "s").text("a.b");
                                                    withSignature(f);
                                                })},
        {"an error without name", typed(wire::Error,
                                        [&](Assembler& f) {
                                            f.field(wire::ReplySerialField, "u").u32(1);
                                            withSignature(f);
                                        })},
        {"a header field twice", call([&](Assembler& f) {
             withPath(f);
             withMember(f);
             withMember(f);
             withSignature(f);
         })},
        {"a path of type s", call([&](Assembler& f) {
             f.field(wire::PathField, "s").text("/a");
             withMember(f);
             withSignature(f);
         })},
        {"a member of type o", call([&](Assembler& f) {
             withPath(f);
             f.field(wire::MemberField, "o").text("/M");
             withSignature(f);
         })},
        {"a signature of type s", call([&](Assembler& f) {
             withPath(f);
             withMember(f);
             f.field(wire::SignatureField, "s").text("s");
         })},
        {"a field holding a structure", call([&](Assembler& f) {
             withPath(f);
             // A structure where a string is due, even though the string inside it is a valid
             // member.
             f.field(wire::MemberField, "(s)").pad(8).text("M");
             withSignature(f);
         })},
        {"an invalid object path", call([&](Assembler& f) {
             f.field(wire::PathField, "o").text("/a/");
             withMember(f);
             withSignature(f);
         })},
        {"an interface of one element", call([&](Assembler& f) {
             withPath(f);
             withMember(f);
             withSignature(f);
             f.field(wire::InterfaceField, "s").text("x");
         })},
        {"an interface element starting with a digit", call([&](Assembler& f) {
             withPath(f);
             withMember(f);
             withSignature(f);
             f.field(wire::InterfaceField, "s").text("x.1y");
         })},
        {"a member with a dot", call([&](Assembler& f) {
             withPath(f);
             f.field(wire::MemberField, "s").text("M.x");
             withSignature(f);
         })},
        {"a member starting with a digit", call([&](Assembler& f) {
             withPath(f);
             f.field(wire::MemberField, "s").text("1M");
             withSignature(f);
         })},
        {"an invalid error name", typed(wire::Error,
                                        [&](Assembler& f) {
                                            f.field(wire::ReplySerialField, "u").u32(1);
                                            f.field(wire::ErrorNameField, "s").text("nodot");
                                            withSignature(f);
                                        })},
        {"an invalid destination", call([&](Assembler& f) {
             withPath(f);
             withMember(f);
             withSignature(f);
             f.field(wire::DestinationField, "s").text("a..b");
         })},
        {"file descriptors", call([&](Assembler& f) {
             withPath(f);
             withMember(f);
             withSignature(f);
             // A count of 1 is refused, while a count of 0 is among the fields read below.
             f.field(wire::UnixFdsField, "u").u32(1);
         })},
        {"a body without signature", call([&](Assembler& f) {
             withPath(f);
             withMember(f);
         })},
        {"an invalid signature", call([&](Assembler& f) {
             withPath(f);
             withMember(f);
             f.field(wire::SignatureField, "g").sig("a");
         })},
        {"a container instance that is no object path", call([&](Assembler& f) {
             withPath(f);
             withMember(f);
             withSignature(f);
             // The same field with type o is read below, so only its type is refused here.
             f.field(wire::ContainerInstanceField, "s").text("/c");
         })},
        {"the connection's own interface", call([&](Assembler& f) {
             withPath(f);
             withMember(f);
             withSignature(f);
             f.field(wire::InterfaceField, "s").text("org.freedesktop.DBus.Local");
         })},
    };
    for (const auto& c : cases) {
        why.clear();
        // Each refusal must come with a reason in why.
        EXPECT_FALSE(readsHeader(c.message, why)) << c.name;
        EXPECT_FALSE(why.isEmpty()) << c.name;
    }

    // What a later protocol or another library may add is read past.
    const QByteArray accepted[] = {
        call([&](Assembler& f) {
            withPath(f);
            withMember(f);
            withSignature(f);
            f.field(wire::UnixFdsField, "u").u32(0);
            f.field(wire::SenderField, "s").text(":1.7");
            f.field(wire::DestinationField, "s").text("org.quorbel.Server-2");
            f.field(wire::ContainerInstanceField, "o").text("/c");
            // Field code 42 is unknown and is skipped, like message type 42 below, whereas type 0
            // above is refused.
            f.field(42, "s").text("later");
        }),
        typed(42, withSignature),
    };
    for (const QByteArray& message : accepted)
        EXPECT_TRUE(readsHeader(message, why)) << why.toStdString();
}

namespace {

struct Body {
    QByteArray signature;
    Fill values;
};

// Writes the variant's signature and then its value; value receives the Assembler that sig
// returns, so it writes right after.
Body variantOf(const QByteArray& type, const Fill& value) {
    return {"v", [=](Assembler& b) { value(b.sig(type)); }};
}

Body text(const QByteArray& utf8) {
    return {"s", [=](Assembler& b) { b.text(utf8); }};
}

// Variants inside one another, depth of them, around an int.
Body nestedVariants(int depth) {
    // The body signature supplies the outermost v, so depth - 1 more v signatures give depth
    // variants; depth 2 writes v, i and 7, which is v(v(7)).
    return {"v", [=](Assembler& b) {
                for (int level = 1; level < depth; ++level) b.sig("v");
                b.sig("i").u32(7);
            }};
}

Body ints(int count) {
    // A signature of count 'i' characters and count ints, each aligned to 4.
    return {QByteArray(count, 'i'), [=](Assembler& b) {
                for (int i = 0; i < count; ++i) b.u32(quint32(i));
            }};
}

// A list of count bytes, each in its variant.
Body byteList(int count) {
    // Each element takes four bytes, the signature y and the byte, so count elements take 4 *
    // count bytes with no padding.
    return {"av", [=](Assembler& b) {
                b.array(1, [=](Assembler& a) {
                    for (int i = 0; i < count; ++i) a.sig("y").y(1);
                });
            }};
}

// An automation array of that many empty dimensions.
Body dimensions(int count) {
    // Each dimension is the pair (0, -1), an extent of zero, so the array stays empty for any
    // count and only the number of dimensions is tested; the elements are an empty av.
    return variantOf("(a(ii)av)", [=](Assembler& b) {
        b.pad(8).array(8, [=](Assembler& a) {
            for (int i = 0; i < count; ++i) a.pad(8).u32(0).u32(quint32(-1));
        });
        b.array(1, [](Assembler&) {});
    });
}

QByteArray message(const Body& body) {
    return callWithBody(body.signature, body.values);
}

}  // namespace

// Each fault next to the same value without it: the faulty one is refused, the other read.
TEST(WireFormatTest, malformedBodiesAndValuesBeyondTheLimitsAreRefused) {
    // After the one-byte signature, the int pads itself to 4.
    auto intInVariant = [](Assembler& b) { b.u32(7); };
    // Worked lengths: an av holding one int variant is 8 bytes (signature 3, pad 1, int 4), so
    // length 9 runs past the body and 6 ends inside the int. A string of length 2 needs a nul as
    // its third byte, where x stands.
    const struct {
        const char* name;
        // Each good value sits at a limit or just inside the rule that the bad one breaks, such as
        // MaxArguments ints against one more, or a(ii) inside its structure against a(ii) alone.
        Body good, bad;
    } cases[] = {
        {"boolean 2", {"b", [](Assembler& b) { b.u32(1); }}, {"b", [](Assembler& b) { b.u32(2); }}},
        {"overlong UTF-8", text("\xC3\xA9"), text("\xC0\xAF")},
        {"a surrogate", text("\xED\x9F\xBF"), text("\xED\xA0\x80")},
        {"beyond U+10FFFF", text("\xF4\x8F\xBF\xBF"), text("\xF4\x90\x80\x80")},
        {"a lead byte alone", text("\xC3\xA9"), text("\xC3")},
        {"a nul inside a string", text("ab"), text(QByteArray("a\0", 2))},
        {"a string without its closing nul",
         text("ab"),
         {"s", [](Assembler& b) { b.u32(2).bytes.append("abx"); }}},
        {"an array longer than the body",
         {"av", [](Assembler& b) { b.u32(8).sig("i").u32(7); }},
         {"av", [](Assembler& b) { b.u32(9).sig("i").u32(7); }}},
        {"an array ending inside its element",
         {"av", [](Assembler& b) { b.u32(8).sig("i").u32(7); }},
         {"av", [](Assembler& b) { b.u32(6).sig("i").u32(7); }}},
        {"a variant holding two types", variantOf("i", intInVariant),
         variantOf("ii", intInVariant)},
        {"a variant holding nothing", variantOf("i", intInVariant),
         variantOf("", [](Assembler&) {})},
        {"a variant of an invalid signature", variantOf("i", intInVariant),
         variantOf("a", intInVariant)},
        {"nonzero padding in the body", variantOf("i", intInVariant),
         variantOf("i", [](Assembler& b) { b.y(1).u32(7); })},
        {"an invalid object path", variantOf("o", [](Assembler& b) { b.text("/p"); }),
         variantOf("o", [](Assembler& b) { b.text("/p/"); })},
        {"a reference with an invalid path",
         variantOf("(so)", [](Assembler& b) { b.pad(8).text(":1.2").text("/p"); }),
         variantOf("(so)", [](Assembler& b) { b.pad(8).text(":1.2").text("p"); })},
        {"a body longer than its values", ints(1), {"i", [](Assembler& b) { b.u32(1).u32(0); }}},
        {"a body ending inside a value", ints(2), {"ii", [](Assembler& b) { b.u32(1).u16(0); }}},
        {"values nested deeper than 64", nestedVariants(wire::MaxValueDepth),
         nestedVariants(wire::MaxValueDepth + 1)},
        {"more arguments than the limit", ints(limits::MaxArguments),
         ints(limits::MaxArguments + 1)},
        {"more values than the limit", byteList(int(limits::MaxValues)),
         byteList(int(limits::MaxValues) + 1)},
        {"more dimensions than the limit", dimensions(int(limits::MaxDimensions)),
         dimensions(int(limits::MaxDimensions) + 1)},
        {"a(ii) at the top",
         {"(a(ii)av)",
          [](Assembler& b) { b.array(8, [](Assembler& a) { a.u32(1).u32(2); }).u32(0); }},
         {"a(ii)", [](Assembler& b) { b.array(8, [](Assembler& a) { a.u32(1).u32(2); }); }}},
        {"a file descriptor",
         {"u", [](Assembler& b) { b.u32(0); }},
         {"h", [](Assembler& b) { b.u32(0); }}},
        {"a list of strings", byteList(1), {"as", [](Assembler& b) { b.u32(0); }}},
    };
    for (const auto& c : cases) {
        DirectMessage good, bad;
        QString why;
        // fromWire accepts both headers, because faults in the body show only when arguments()
        // decodes the values.
        ASSERT_TRUE(DirectMessage::fromWire(message(c.good), good, why)) << c.name;
        ASSERT_TRUE(DirectMessage::fromWire(message(c.bad), bad, why)) << c.name;
        EXPECT_NO_THROW(good.arguments()) << c.name;
        // The refusal is a MarshalError thrown from arguments(), not a false from fromWire.
        EXPECT_THROW(bad.arguments(), MarshalError) << c.name;
    }
}
