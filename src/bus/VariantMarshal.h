#pragma once

#include <QDBusMessage>
#include <QVariant>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "automation/AutomationError.h"
#include "automation/Dispatch.h"
#include "bus/BusTypes.h"

namespace quorbel::bus {

// Turns object references into bus references and back, for one peer: exporting makes a local
// object callable by that peer, importing gives a proxy for (or the local object behind) a
// reference that peer sent.
class ObjectMapper {
  public:
    virtual ~ObjectMapper() = default;
    virtual BusObjectRef exportObject(const DispatchPtr& object) = 0;
    virtual DispatchPtr importObject(const BusObjectRef& ref) = 0;
};

// A value that does not describe an automation value (wrong D-Bus type, an array whose element
// count does not match its bounds, an unknown tag). Answered with InvalidArgs, never a crash.
class MarshalError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What the bridge accepts from a peer, far above anything the system sends (a feature table of
// some thousand features, a handful of arguments, calls nested a few deep); beyond them a call is
// refused with a D-Bus error before more of it is read.
namespace limits {
inline constexpr qsizetype MaxArguments = 64;   // arguments of one call
inline constexpr size_t MaxValues = 100000;     // values in one message, array elements included
inline constexpr qsizetype MaxDimensions = 60;  // dimensions of one array
inline constexpr int MaxNestedCalls = 64;       // incoming calls running inside one another
}  // namespace limits

// The wire form of every automation value, as the content of a D-Bus variant:
//   Empty, Null, Missing   y 0, 1, 2
//   Int16, Int32, Double   n, i, d
//   Bool, String           b, s
//   Object                 (so)  bus name and path; Nothing is ("", "/")
//   Array                  (a(ii)av)  bounds per dimension, elements first index fastest
// Reading refuses (MarshalError) a value beyond the limits and a reference whose bus name is not
// one; the mapper decides whether the peer may name the object.
QVariant toBus(const Variant& value, ObjectMapper& mapper);
Variant fromBus(const QVariant& value, ObjectMapper& mapper);

// An "av" argument list.
QVariantList toBusList(std::span<const Variant> values, ObjectMapper& mapper);
std::vector<Variant> fromBusList(const QVariant& list, ObjectMapper& mapper);

// An incoming call Invoke(s member, y kind, av args) and a reply (v result, av args), read with
// the limits; MarshalError when the message is no such call or reply. The message comes from the
// bus (QDBusMessage) or a direct connection (its signature and arguments).
struct InvokeCall {
    std::string member;
    InvokeKind kind = InvokeKind::Method;
    std::vector<Variant> args;
};
InvokeCall readInvoke(const QString& signature, const QVariantList& arguments,
                      ObjectMapper& mapper);
InvokeCall readInvoke(const QDBusMessage& call, ObjectMapper& mapper);
struct InvokeReply {
    Variant result;
    std::vector<Variant> args;
};
InvokeReply readReply(const QVariantList& arguments, ObjectMapper& mapper);
InvokeReply readReply(const QDBusMessage& reply, ObjectMapper& mapper);

// An automation error crosses as a D-Bus error named org.quorbel.Dispatch.Error whose arguments
// are the description, number and source; errorDetails gives the two after the description.
// Any other D-Bus error becomes the automation error that fits it: 429 when the class's server
// cannot be reached at creation, 462 when the peer is gone, 5 for the rest, with the D-Bus error
// name as source.
QVariantList errorDetails(const AutomationError& error);
AutomationError errorFromReply(const QString& name, const QString& message,
                               const QVariantList& arguments);
AutomationError errorFromReply(const QDBusMessage& reply);

// The error of a call whose peer left the bus (the automation "remote server unavailable").
inline constexpr int32_t PeerGone = 462;
AutomationError peerGoneError(const QString& peer);

}  // namespace quorbel::bus
