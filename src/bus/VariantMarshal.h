#pragma once

#include <QDBusMessage>
#include <QVariant>
#include <span>
#include <stdexcept>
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

// The wire form of every automation value, as the content of a D-Bus variant:
//   Empty, Null, Missing   y 0, 1, 2
//   Int16, Int32, Double   n, i, d
//   Bool, String           b, s
//   Object                 (so)  bus name and path; Nothing is ("", "/")
//   Array                  (a(ii)av)  bounds per dimension, elements first index fastest
QVariant toBus(const Variant& value, ObjectMapper& mapper);
Variant fromBus(const QVariant& value, ObjectMapper& mapper);

// An "av" argument list.
QVariantList toBusList(std::span<const Variant> values, ObjectMapper& mapper);
std::vector<Variant> fromBusList(const QVariant& list, ObjectMapper& mapper);

// An automation error as a D-Bus error reply (name org.quorbel.Dispatch.Error, arguments
// description, number, source) and back. Any other D-Bus error becomes the automation error
// that fits it: 429 when the class's server cannot be reached at creation, 462 when the peer
// is gone, 5 for the rest, with the D-Bus error name as source.
QDBusMessage errorReply(const QDBusMessage& call, const AutomationError& error);
AutomationError errorFromReply(const QDBusMessage& reply);

// The error of a call whose peer left the bus (the automation "remote server unavailable").
inline constexpr int32_t PeerGone = 462;
AutomationError peerGoneError(const QString& peer);

}  // namespace quorbel::bus
