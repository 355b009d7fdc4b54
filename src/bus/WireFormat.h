#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

// The D-Bus message format as a direct connection reads and writes it: constants and the
// checks every name, path, signature and text of a message must pass.
namespace quorbel::bus::wire {

inline constexpr qsizetype FixedHeaderBytes = 16;  // up to the length of the header fields
inline constexpr qsizetype MaxMessageBytes = qsizetype(1) << 27;
inline constexpr quint32 MaxArrayBytes = 1u << 26;
inline constexpr int MaxSignatureBytes = 255;
inline constexpr int MaxNameBytes = 255;
inline constexpr int MaxTypeDepth = 32;   // arrays, and structures, in one signature
inline constexpr int MaxValueDepth = 64;  // containers and variants inside one another

enum MessageType : uchar { MethodCall = 1, MethodReturn = 2, Error = 3, Signal = 4 };
inline constexpr uchar NoReplyExpected = 0x1;
inline constexpr uchar ProtocolVersion = 1;

enum HeaderField : uchar {
    PathField = 1,
    InterfaceField = 2,
    MemberField = 3,
    ErrorNameField = 4,
    ReplySerialField = 5,
    DestinationField = 6,
    SenderField = 7,
    SignatureField = 8,
    UnixFdsField = 9,
    ContainerInstanceField = 10,  // set by some buses; means nothing here
};

// What the header of a message says.
struct Header {
    uchar type = 0;
    uchar flags = 0;
    bool bigEndian = false;
    quint32 serial = 0;
    quint32 replySerial = 0;
    QByteArray path, interface, member, errorName, signature;
    qsizetype bodyAt = 0;  // where the body starts
};

// How a value of the type starting with code aligns: 1, 2, 4 or 8 bytes; 0 for no type.
int alignmentOf(char code);
bool isBasicType(char code);

// Valid UTF-8 (strict: no overlong form, surrogate or value beyond Unicode) without a nul
// character.
bool isValidText(const char* data, qsizetype size);
bool isValidObjectPath(QByteArrayView path);
bool isValidInterfaceName(QByteArrayView name);  // error names too
bool isValidMemberName(QByteArrayView name);
bool isValidBusName(QByteArrayView name);
// A signature of any number of complete types.
bool isValidSignature(QByteArrayView signature);
// Where the complete type starting at at ends (one past it) in a valid signature.
qsizetype completeTypeEnd(QByteArrayView signature, qsizetype at);

}  // namespace quorbel::bus::wire
