#pragma once

#include <QString>
#include <string_view>

namespace quorbel::bus {

// The one interface every bridged object speaks: Invoke(s member, y kind, av args) -> (v result,
// av args), Release(u count) and Grant(s peer).
inline constexpr const char* Interface = "org.quorbel.Dispatch";
// The direct route's interface, on RootPath: Open() -> (s address, s token) over the bus, then
// Hello(s token) as the first call on the direct connection.
inline constexpr const char* DirectInterface = "org.quorbel.Direct";
// An automation error crossing the bus: the message is the description, followed by the number
// (int32) and the source (string).
inline constexpr const char* ErrorName = "org.quorbel.Dispatch.Error";

// The standard interfaces QtDBus lists in every object's introspection.
inline constexpr const char* PropertiesInterface = "org.freedesktop.DBus.Properties";
inline constexpr const char* IntrospectableInterface = "org.freedesktop.DBus.Introspectable";

// The well-known bus names: the agent server, and the host whose classes the agents create.
inline constexpr const char* ServerBusName = "org.quorbel.Quorbel";
inline constexpr const char* HostBusName = "org.quorbel.Host";

// Exported objects live below ObjectsPath, class factories below ClassesPath.
inline constexpr const char* RootPath = "/org/quorbel";
inline constexpr const char* ObjectsPath = "/org/quorbel/objects";
inline constexpr const char* ClassesPath = "/org/quorbel/classes";

// The object path of a ProgID's class factory: ProgIDs ignore case, so the path is lower-case;
// "Quorbel.SphereAgent" is /org/quorbel/classes/quorbel/sphereagent. Characters a path element
// cannot hold are written _xx (hex).
QString classPath(std::string_view progId);

// Where a ProgID's class is served: the agent server for the nine agents (any "Quorbel." ProgID),
// the host for everything else (its common data, feature library, context server, measuring
// agent).
QString busNameForProgId(std::string_view progId);

// Bus names as D-Bus defines them: at most 255 characters of two or more elements separated by
// "."; a unique name (":1.42") starts with ":" and its elements may start with a digit, the
// elements of a well-known name ("org.quorbel.Host") may not. Elements hold A-Z, a-z, 0-9, "_"
// and "-". libdbus aborts the process on a message addressed to anything else.
bool isValidBusName(QStringView name);
bool isUniqueBusName(QStringView name);

}  // namespace quorbel::bus
