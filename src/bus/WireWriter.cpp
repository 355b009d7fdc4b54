/*
 * Builds outgoing D-Bus messages in the host's byte order. Writer appends aligned values to a byte
 * array and fills in array lengths afterward. signatureOf and writeValue map each supported
 * QVariant type to its D-Bus signature and bytes, using the same container layouts the reader's
 * BodyReader reads. writeMessage writes the body first, then the fixed header and header fields,
 * and leaves the serial zero for setSerial to fill in before sending.
 */
#include "bus/WireWriter.h"

#include <QDBusVariant>
#include <QSysInfo>
#include <cstring>

#include "bus/BusTypes.h"
#include "bus/VariantMarshal.h"

namespace quorbel::bus::wire {

namespace {

// Appends values at their alignment, counted from the start of what it writes (a body starts
// at a multiple of 8 in its message, so that is the alignment of the message too).
class Writer {
  public:
    QByteArray bytes;

    void align(int to) {
        // Pads with zeros up to the next multiple: size 5 aligned to 4 gives 8, which appends 3
        // nuls.
        const qsizetype padded = (bytes.size() + to - 1) / to * to;
        bytes.append(padded - bytes.size(), '\0');
    }
    template <typename T>
    void put(T value) {
        align(sizeof(T));
        // Bytes go in host order, and writeMessage marks the message with the host's byte order to
        // match.
        bytes.append(reinterpret_cast<const char*>(&value), sizeof(T));
    }
    void text(const QByteArray& utf8) {
        // The length does not include the nul. Appending size + 1 bytes from constData copies the
        // terminator QByteArray keeps after its data.
        if (utf8.contains('\0'))
            throw MarshalError("a text with a nul character cannot travel");
        put<quint32>(quint32(utf8.size()));
        bytes.append(utf8.constData(), utf8.size() + 1);  // with its closing nul
    }
    void signature(const QByteArray& s) {
        // One length byte with no alignment, then the signature and its nul.
        bytes.append(char(s.size()));
        bytes.append(s.constData(), s.size() + 1);
    }
    // An array's length goes before its elements, so it is filled in when they are written.
    struct ArrayMark {
        qsizetype lengthAt;
        qsizetype elementsAt;
    };
    ArrayMark beginArray(int elementAlignment) {
        // A zero placeholder for the length, aligned to 4 by put.
        put<quint32>(0);
        ArrayMark mark{bytes.size() - 4, 0};
        align(elementAlignment);  // the padding is not part of the length
        mark.elementsAt = bytes.size();
        return mark;
    }
    void endArray(ArrayMark mark) {
        // For example, an av begun at offset 0 has its length at 0 and elements from 4. Two int
        // variants end at 20 (1+1+1 signature bytes, a pad byte, 4 value bytes each), so the
        // length is 16.
        const qsizetype length = bytes.size() - mark.elementsAt;
        if (length > qsizetype(MaxArrayBytes))
            throw MarshalError("an array too large to send");
        const quint32 value = quint32(length);
        // Patched in host order, the same as put.
        std::memcpy(bytes.data() + mark.lengthAt, &value, 4);
    }
};

const char* signatureOf(const QVariant& value) {
    // Only these metatypes have a wire form here. Other integer types, such as ushort or
    // qlonglong, reach the throw at the end.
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
    // A QDBusVariant held as content is sent as a variant inside a variant.
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        return "v";
    throw MarshalError(std::string("cannot send a value of the type ") +
                       (value.typeName() ? value.typeName() : "none"));
}

void writeValue(Writer& out, const QVariant& value);

void writeVariant(Writer& out, const QVariant& content) {
    // signatureOf throws before any byte is appended when the content has no wire form.
    out.signature(signatureOf(content));
    writeValue(out, content);
}

void writeArray(Writer& out, const BusArray& array) {
    // The same layout automationArray reads: an 8-aligned structure holding a bounds array and
    // then an array of variants.
    out.align(8);
    const auto bounds = out.beginArray(8);
    for (const BusBound& bound : array.bounds) {
        // Each bound is an 8-aligned pair of 32-bit values.
        out.align(8);
        out.put<qint32>(bound.lower);
        out.put<qint32>(bound.upper);
    }
    out.endArray(bounds);
    const auto elements = out.beginArray(1);
    for (const QVariant& element : array.elements) writeVariant(out, element);
    out.endArray(elements);
}

void writeValue(Writer& out, const QVariant& value) {
    switch (value.metaType().id()) {
        case QMetaType::UChar:
            return out.put<uchar>(value.value<uchar>());
        case QMetaType::Short:
            return out.put<qint16>(value.value<short>());
        case QMetaType::Int:
            return out.put<qint32>(value.value<int>());
        case QMetaType::UInt:
            return out.put<quint32>(value.value<uint>());
        case QMetaType::Double:
            return out.put<double>(value.value<double>());
        case QMetaType::Bool:
            // Booleans travel as 32-bit values 0 or 1.
            return out.put<quint32>(value.value<bool>() ? 1 : 0);
        case QMetaType::QString:
            return out.text(value.value<QString>().toUtf8());
        default:
            break;
    }
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        return writeVariant(out, value.value<QDBusVariant>().variant());
    if (value.metaType() == QMetaType::fromType<BusObjectRef>()) {
        const BusObjectRef ref = value.value<BusObjectRef>();
        // Only the path is checked here; the service string goes through text's nul check alone.
        const QByteArray path = ref.path.path().toUtf8();
        if (!isValidObjectPath(path))
            throw MarshalError("no object path: " + path.left(300).toStdString());
        out.align(8);
        out.text(ref.service.toUtf8());
        out.text(path);
        return;
    }
    if (value.metaType() == QMetaType::fromType<BusArray>())
        return writeArray(out, value.value<BusArray>());
    if (value.metaType() == QMetaType::fromType<QVariantList>()) {
        const auto array = out.beginArray(1);
        for (const QVariant& element : value.value<QVariantList>()) writeVariant(out, element);
        return out.endArray(array);
    }
    if (value.metaType() == QMetaType::fromType<QVariantMap>()) {
        const auto array = out.beginArray(8);
        const QVariantMap map = value.value<QVariantMap>();
        // QVariantMap iterates in key order, so entries go out sorted by key.
        for (auto entry = map.begin(); entry != map.end(); ++entry) {
            out.align(8);
            out.text(entry.key().toUtf8());
            writeVariant(out, entry.value());
        }
        return out.endArray(array);
    }
    // Reached only by metatypes with no case above, and signatureOf throws for each of them.
    signatureOf(value);  // throws: no wire form
}

void writeField(Writer& out, HeaderField code, char type, const QByteArray& value) {
    // A null value means the field is absent and nothing is written. An empty but non-null value
    // is still written.
    if (value.isNull())
        return;
    // Each field is an 8-aligned structure of a code byte, a one-character signature, and the
    // value.
    out.align(8);
    out.put<uchar>(code);
    out.signature(QByteArray(1, type));
    if (type == 'g')
        out.signature(value);
    else
        out.text(value);
}

}  // namespace

QByteArray writeMessage(Header& header, const QVariantList& arguments) {
    Writer body;
    QByteArray signature;
    for (const QVariant& argument : arguments) {
        signature += signatureOf(argument);
        writeValue(body, argument);
    }
    // The body may use at most half of MaxMessageBytes, and the combined signature at most 255
    // bytes.
    if (body.bytes.size() > MaxMessageBytes / 2 || signature.size() > MaxSignatureBytes)
        throw MarshalError("a message too large to send");

    // header is updated to describe what is written, including the computed signature and bodyAt.
    header.bigEndian = QSysInfo::ByteOrder == QSysInfo::BigEndian;
    header.serial = 0;
    header.signature = signature;
    Writer out;
    out.bytes.reserve(128 + body.bytes.size());
    out.put<uchar>(header.bigEndian ? 'B' : 'l');
    out.put<uchar>(header.type);
    out.put<uchar>(header.flags);
    out.put<uchar>(ProtocolVersion);
    out.put<quint32>(quint32(body.bytes.size()));
    out.put<quint32>(0);  // the serial, given when it is sent
    // The field array's length sits at offset 12 and its elements start at 16, already a multiple
    // of 8. The reader's end of fields is therefore 16 plus this length.
    const auto fields = out.beginArray(8);
    writeField(out, PathField, 'o', header.path);
    writeField(out, InterfaceField, 's', header.interface);
    writeField(out, MemberField, 's', header.member);
    writeField(out, ErrorNameField, 's', header.errorName);
    // Written inline because the value is a 'u' rather than text; 0 means the message answers no
    // call.
    if (header.replySerial != 0) {
        out.align(8);
        out.put<uchar>(ReplySerialField);
        out.signature("u");
        out.put<quint32>(header.replySerial);
    }
    // An empty body gets no signature field, which the reader accepts only when the body is empty.
    if (!signature.isEmpty())
        writeField(out, SignatureField, 'g', signature);
    out.endArray(fields);
    // The body starts at the next multiple of 8, which keeps the body Writer's own alignment
    // correct.
    out.align(8);
    header.bodyAt = out.bytes.size();
    out.bytes.append(body.bytes);
    return out.bytes;
}

void setSerial(char* message, quint32 serial) {
    // The serial goes at offset 8 in host order, matching the byte order writeMessage marked.
    // message must be a buffer that writeMessage produced.
    std::memcpy(message + 8, &serial, 4);
}

}  // namespace quorbel::bus::wire
