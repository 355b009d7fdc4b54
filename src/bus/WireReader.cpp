/*
 * Parses received D-Bus messages. messageLength frames a message from its first 16 bytes,
 * readHeader checks the fixed header and every header field, and readBody turns the body into
 * QVariants. Cursor is the bounded reader both use; it works on absolute offsets into the message,
 * so padding is computed from the message start. BodyReader maps each complete type to a Qt value,
 * counting values and nesting depth through Deeper, and every parse failure throws MarshalError.
 * readBody expects a Header that readHeader accepted for the same message.
 */
#include "bus/WireReader.h"

#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QSysInfo>
#include <QtEndian>
#include <algorithm>
#include <cstring>

#include "bus/BusTypes.h"
#include "bus/VariantMarshal.h"

namespace quorbel::bus::wire {

namespace {

// Every parse failure goes through here as a MarshalError. readHeader turns it into why, while
// readBody lets it propagate.
[[noreturn]] void malformed(const char* what) {
    throw MarshalError(std::string("a malformed message: ") + what);
}

// The type is cut to at most 300 bytes in the error text.
[[noreturn]] void noAutomationType(QByteArrayView type) {
    throw MarshalError(
        "no automation value has the D-Bus type " +
        type.first(std::min<qsizetype>(type.size(), 300)).toByteArray().toStdString());
}

bool isBigEndianHost() {
    return QSysInfo::ByteOrder == QSysInfo::BigEndian;
}

// Reads values of a message from a position on, never past end, with D-Bus's alignment
// (counted from the start of the message) and its zero padding.
class Cursor {
  public:
    // swap_ is set when the message's byte order differs from the host's. end bounds every read,
    // so the cursor never reads past the region it was given.
    Cursor(const QByteArray& message, qsizetype at, qsizetype end, bool bigEndian)
        : pos(at), end(end), data_(message.constData()), swap_(bigEndian != isBigEndianHost()) {}

    void align(int to) {
        // Rounds pos up: pos 13 aligned to 8 gives (13 + 7) / 8 * 8 = 16. The skipped bytes must
        // lie within end and all be zero.
        const qsizetype padded = (pos + to - 1) / to * to;
        if (padded > end)
            malformed("it ends inside its padding");
        for (; pos < padded; ++pos)
            if (data_[pos] != 0)
                malformed("padding that is not zero");
    }
    template <typename T>
    T get() {
        // Each fixed-size value aligns to its own size.
        align(sizeof(T));
        if (end - pos < qsizetype(sizeof(T)))
            malformed("it ends inside a value");
        T value;
        std::memcpy(&value, data_ + pos, sizeof(T));
        pos += sizeof(T);
        // Single bytes never need swapping.
        if (swap_ && sizeof(T) > 1)
            value = qbswap(value);
        return value;
    }
    // A string or object path: its bytes, checked as UTF-8 without nul.
    QByteArrayView text() {
        // The 32-bit length does not include the closing nul.
        const quint32 length = get<quint32>();
        return bytes(length);
    }
    QByteArrayView signature() {
        // A signature's length is a single byte, so it needs no alignment and is at most 255.
        const QByteArrayView s = bytes(get<uchar>());
        if (!isValidSignature(s))
            malformed("an invalid signature");
        return s;
    }

    qsizetype pos;
    qsizetype end;

  private:
    QByteArrayView bytes(quint32 length) {
        // Using >= keeps room for the closing nul inside end, so data_[pos + length] is in bounds;
        // for example, length 3 needs at least 4 bytes left. The nul must sit exactly there, and
        // an earlier nul is caught by isValidText.
        if (qsizetype(length) >= end - pos || data_[pos + length] != 0)
            malformed("a text without its closing nul");
        const QByteArrayView view(data_ + pos, length);
        if (!isValidText(view.data(), view.size()))
            malformed("a text that is not UTF-8");
        // Skips the nul as well. The returned view points into the message, so it is valid only as
        // long as that buffer is.
        pos += qsizetype(length) + 1;
        return view;
    }

    const char* data_;
    bool swap_;
};

// A double is read as 64-bit integer bits, so any byte swap is done on the integer; the bits are
// then copied unchanged into the double.
template <>
double Cursor::get<double>() {
    const quint64 bits = get<quint64>();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The body's values in the bridge's forms, counted and nested no deeper than the limits.
class BodyReader {
  public:
    explicit BodyReader(Cursor& in) : in_(in) {}

    QVariant value(QByteArrayView type);

  private:
    // values_ counts every element of av, a{sv} and automation arrays across the whole message.
    // Top-level arguments are limited separately in readBody.
    void count() {
        if (++values_ > limits::MaxValues)
            throw MarshalError("more than " + std::to_string(limits::MaxValues) +
                               " values in one message");
    }
    // Reads an array's elements with element until its length is used up.
    template <typename Element>
    void array(int elementAlignment, Element element);
    QVariant variantContent();
    BusArray automationArray();

    Cursor& in_;
    size_t values_ = 0;
    // Shared with every Deeper created while reading, so nesting is counted across recursive value
    // calls.
    int depth_ = 0;
};

// One level deeper for as long as it lives.
class Deeper {
  public:
    // The depth is raised before the check, and the destructor lowers it again even when a throw
    // unwinds the stack.
    explicit Deeper(int& depth) : depth_(depth) {
        if (++depth_ > MaxValueDepth)
            malformed("values nested too deep");
    }
    ~Deeper() { --depth_; }

  private:
    int& depth_;
};

template <typename Element>
void BodyReader::array(int elementAlignment, Element element) {
    Deeper deeper(depth_);
    // The length counts only element bytes after the padding to the first element. It is checked
    // against MaxArrayBytes before the padding and against the bytes still left after it.
    const quint32 length = in_.get<quint32>();
    if (length > MaxArrayBytes)
        malformed("an array too long");
    in_.align(elementAlignment);
    if (qsizetype(length) > in_.end - in_.pos)
        malformed("an array longer than its message");
    const qsizetype end = in_.pos + length;
    while (in_.pos < end) element();
    // An element that reads past end, such as a variant whose value straddles the boundary, leaves
    // pos beyond end and is refused. The cursor itself still stops at the message's end.
    if (in_.pos != end)
        malformed("an element past its array's end");
}

QVariant BodyReader::variantContent() {
    Deeper deeper(depth_);
    const QByteArrayView type = in_.signature();
    // The signature must be exactly one complete type, so an empty one or one like "ii" is
    // refused.
    if (type.isEmpty() || completeTypeEnd(type, 0) != type.size())
        malformed("a variant that does not hold one value");
    return value(type);
}

BusArray BodyReader::automationArray() {
    Deeper deeper(depth_);
    BusArray wire;
    // Aligned as a structure holding two arrays: the bounds first, then the elements.
    in_.align(8);
    array(8, [&] {
        // Checked before appending, so at most limits::MaxDimensions bounds are kept.
        if (wire.bounds.size() >= limits::MaxDimensions)
            throw MarshalError("an array has at most " + std::to_string(limits::MaxDimensions) +
                               " dimensions");
        // Each bound is an 8-aligned pair of 32-bit lower and upper values and counts as one more
        // level of nesting.
        Deeper pair(depth_);
        in_.align(8);
        BusBound bound;
        bound.lower = in_.get<qint32>();
        bound.upper = in_.get<qint32>();
        wire.bounds.append(bound);
    });
    array(1, [&] {
        count();
        wire.elements.append(variantContent());
    });
    return wire;
}

QVariant BodyReader::value(QByteArrayView type) {
    // type holds exactly one complete type. Its first code handles the basic types and 'v';
    // containers are matched by their whole signature, so only the few listed below are accepted.
    switch (type[0]) {
        case 'y':
            return QVariant::fromValue(in_.get<uchar>());
        case 'b': {
            const quint32 flag = in_.get<quint32>();
            // D-Bus booleans travel as 32-bit values.
            if (flag > 1)
                malformed("a boolean that is neither 0 nor 1");
            return QVariant::fromValue(flag == 1);
        }
        case 'n':
            return QVariant::fromValue(short(in_.get<qint16>()));
        case 'q':
            return QVariant::fromValue(ushort(in_.get<quint16>()));
        case 'i':
            return QVariant::fromValue(int(in_.get<qint32>()));
        case 'u':
            return QVariant::fromValue(uint(in_.get<quint32>()));
        case 'x':
            return QVariant::fromValue(qlonglong(in_.get<qint64>()));
        case 't':
            return QVariant::fromValue(qulonglong(in_.get<quint64>()));
        case 'd':
            return QVariant::fromValue(in_.get<double>());
        case 's':
            return QVariant::fromValue(QString::fromUtf8(in_.text()));
        case 'o': {
            const QByteArrayView path = in_.text();
            if (!isValidObjectPath(path))
                malformed("an invalid object path");
            return QVariant::fromValue(QDBusObjectPath(QString::fromUtf8(path)));
        }
        case 'g':
            return QVariant::fromValue(QDBusSignature(QString::fromUtf8(in_.signature())));
        case 'v':
            return QVariant::fromValue(QDBusVariant(variantContent()));
        default:
            break;
    }
    if (type == "av") {
        QVariantList list;
        array(1, [&] {
            count();
            list.append(value("v"));
        });
        return list;
    }
    if (type == "a{sv}") {
        QVariantMap map;
        array(8, [&] {
            count();
            // Each entry is an 8-aligned structure and adds a nesting level beside the array's
            // own.
            Deeper entry(depth_);
            in_.align(8);
            const QString key = QString::fromUtf8(in_.text());
            // A repeated key replaces the earlier value, so the last one wins.
            map.insert(key, value("v"));
        });
        return map;
    }
    if (type == ObjectRefSignature) {
        Deeper deeper(depth_);
        // Read as an 8-aligned structure of a service string followed by an object path; only the
        // path is checked as a path.
        in_.align(8);
        BusObjectRef ref;
        ref.service = QString::fromUtf8(in_.text());
        const QByteArrayView path = in_.text();
        if (!isValidObjectPath(path))
            malformed("an invalid object path");
        ref.path = QDBusObjectPath(QString::fromUtf8(path));
        return QVariant::fromValue(ref);
    }
    if (type == ArraySignature)
        return QVariant::fromValue(automationArray());
    // Any other complete type throws.
    noAutomationType(type);
}

// Reads the 32-bit words of the fixed header directly, before any Cursor exists.
quint32 readUint32(const char* at, bool bigEndian) {
    return bigEndian ? qFromBigEndian<quint32>(at) : qFromLittleEndian<quint32>(at);
}

// The local interface and path are reserved for the connection itself, and a peer's message may
// not use either.
bool isLocalInterfaceOrPath(const Header& header) {
    return header.interface == "org.freedesktop.DBus.Local" ||
           header.path == "/org/freedesktop/DBus/Local";
}

// One header field; false for a field that appeared before.
void readField(Cursor& in, Header& header, unsigned& seen, bool& bodyHasSignature) {
    // Each field is an 8-aligned structure of a code byte and a variant. The variant's signature
    // must be a single code, so every accepted field holds a basic type.
    in.align(8);
    const uchar code = in.get<uchar>();
    const QByteArrayView type = in.signature();
    if (type.size() != 1 || code == 0)
        malformed("an invalid header field");
    // seen keeps one bit per known code, so each known field may appear only once; unknown higher
    // codes may repeat.
    if (code <= ContainerInstanceField) {
        if (seen & (1u << code))
            malformed("a header field twice");
        seen |= 1u << code;
    }
    auto expect = [&](char wanted) {
        if (type[0] != wanted)
            malformed("a header field of the wrong type");
    };
    // Checks the text with the given function and copies it out of the message buffer.
    auto name = [&](bool (*valid)(QByteArrayView)) {
        const QByteArrayView text = in.text();
        if (!valid(text))
            malformed("an invalid name in the header");
        return text.toByteArray();
    };
    switch (code) {
        case PathField:
            expect('o');
            header.path = name(isValidObjectPath);
            return;
        case InterfaceField:
            expect('s');
            header.interface = name(isValidInterfaceName);
            return;
        case MemberField:
            expect('s');
            header.member = name(isValidMemberName);
            return;
        case ErrorNameField:
            expect('s');
            header.errorName = name(isValidInterfaceName);
            return;
        case ReplySerialField:
            expect('u');
            header.replySerial = in.get<quint32>();
            if (header.replySerial == 0)
                malformed("a reply to serial 0");
            return;
        case DestinationField:
        case SenderField:
            expect('s');
            // Destination and sender are checked but not kept.
            name(isValidBusName);
            return;
        case SignatureField:
            expect('g');
            header.signature = in.signature().toByteArray();
            bodyHasSignature = true;
            return;
        case ContainerInstanceField:
            expect('o');
            name(isValidObjectPath);
            return;
        case UnixFdsField:
            expect('u');
            // A nonzero count of file descriptors is refused.
            if (in.get<quint32>() != 0)
                malformed("file descriptors, which this connection does not pass");
            return;
        default:
            break;
    }
    // A field of a later protocol: ignored, but read as strictly as the others.
    if (!isBasicType(type[0]))
        malformed("an unknown header field that is no basic value");
    // Read with a BodyReader only to check the value and move the cursor past it; the value is
    // dropped.
    BodyReader skip(in);
    skip.value(type);
}

void checkRequiredFields(const Header& header) {
    // A null QByteArray means the field was absent, because readHeader starts from a fresh Header.
    // A reply serial of 0 likewise means absent, since readField refuses a real 0.
    switch (header.type) {
        case MethodCall:
            if (header.path.isNull() || header.member.isNull())
                malformed("a call without path or member");
            break;
        case MethodReturn:
            if (header.replySerial == 0)
                malformed("a reply without the serial it answers");
            break;
        case Error:
            if (header.replySerial == 0 || header.errorName.isNull())
                malformed("an error without name or the serial it answers");
            break;
        case Signal:
            if (header.path.isNull() || header.interface.isNull() || header.member.isNull())
                malformed("a signal without path, interface or member");
            break;
        // malformed never returns, so this case does not fall through into default.
        case 0:
            malformed("message type 0");
        default:
            break;  // a later protocol's type: read, then ignored
    }
    if (isLocalInterfaceOrPath(header))
        malformed("a message for the connection itself");
}

}  // namespace

qsizetype messageLength(const char* data, qsizetype size, QString& why) {
    // 0 asks the caller for more data.
    if (size < FixedHeaderBytes)
        return 0;
    // Byte 0 gives the byte order ('l' for little, 'B' for big) and byte 3 the protocol version.
    if ((data[0] != 'l' && data[0] != 'B') || uchar(data[3]) != ProtocolVersion) {
        why = "not a D-Bus message of protocol version 1";
        return -1;
    }
    const bool big = data[0] == 'B';
    // The body length is at offset 4 and the length of the header field array at offset 12.
    const quint32 body = readUint32(data + 4, big);
    const quint32 fields = readUint32(data + 12, big);
    if (fields > MaxArrayBytes || body > quint32(MaxMessageBytes)) {
        why = "a message too long";
        return -1;
    }
    // The body starts at the next multiple of 8 after the fields: with 21 bytes of fields, (16 +
    // 21 + 7) / 8 * 8 = 40. Both lengths are bounded first, so the sum stays small.
    const qsizetype bodyAt = (FixedHeaderBytes + qsizetype(fields) + 7) / 8 * 8;
    const qsizetype total = bodyAt + qsizetype(body);
    if (total > MaxMessageBytes) {
        why = "a message too long";
        return -1;
    }
    return total;
}

bool readHeader(const QByteArray& message, Header& header, QString& why) {
    const qsizetype length = messageLength(message.constData(), message.size(), why);
    // A short buffer gives 0 with why left empty, so a default reason is set here. A length that
    // disagrees with the buffer is refused too.
    if (length <= 0 || length != message.size()) {
        if (why.isEmpty())
            why = "a message of the wrong length";
        return false;
    }
    // Reset so that fields missing from this message stay null.
    header = Header{};
    header.bigEndian = message[0] == 'B';
    header.type = uchar(message[1]);
    header.flags = uchar(message[2]);
    header.serial = readUint32(message.constData() + 8, header.bigEndian);
    const quint32 body = readUint32(message.constData() + 4, header.bigEndian);
    const quint32 fields = readUint32(message.constData() + 12, header.bigEndian);
    try {
        if (header.serial == 0)
            malformed("serial 0");
        const qsizetype fieldsEnd = FixedHeaderBytes + qsizetype(fields);
        // This cursor ends at the end of the field array, so no field can read into the padding or
        // the body.
        Cursor in(message, FixedHeaderBytes, fieldsEnd, header.bigEndian);
        unsigned seen = 0;
        bool bodyHasSignature = false;
        while (in.pos < fieldsEnd) readField(in, header, seen, bodyHasSignature);
        // A second cursor over the rest of the message checks that the padding after the fields is
        // zero and finds where the body starts.
        Cursor padding(message, fieldsEnd, message.size(), header.bigEndian);
        padding.align(8);
        header.bodyAt = padding.pos;
        // A body with bytes needs a signature field; an empty body may leave it out.
        if (!bodyHasSignature && body != 0)
            malformed("a body without a signature");
        checkRequiredFields(header);
    } catch (const MarshalError& e) {
        why = QString::fromStdString(e.what());
        return false;
    }
    return true;
}

QVariantList readBody(const QByteArray& message, const Header& header) {
    QVariantList values;
    // Runs from bodyAt to the message's end, whose total readHeader already matched against the
    // declared lengths.
    Cursor in(message, header.bodyAt, message.size(), header.bigEndian);
    BodyReader reader(in);
    const QByteArrayView signature(header.signature);
    for (qsizetype at = 0; at < signature.size();) {
        // limits::MaxArguments caps top-level values, while nested ones are counted inside
        // BodyReader.
        if (values.size() >= limits::MaxArguments)
            throw MarshalError("more than " + std::to_string(limits::MaxArguments) + " arguments");
        // Relies on readHeader having checked the signature, so end is always past at.
        const qsizetype end = completeTypeEnd(signature, at);
        values.append(reader.value(signature.sliced(at, end - at)));
        at = end;
    }
    // Bytes left over after the last value are refused.
    if (in.pos != in.end)
        malformed("a body longer than its values");
    return values;
}

}  // namespace quorbel::bus::wire
