/*
 * Checks the pure helpers of the bus protocol: how a ProgID becomes an object path, which
 * well-known bus name serves a ProgID, and which strings are accepted as bus names and as unique
 * bus names.
 */
#include <gtest/gtest.h>

#include <QDBusObjectPath>

#include "bus/BusProtocol.h"

using namespace quorbel::bus;

// Paths are lowercased, each dot starts a new path element, an empty element becomes "_", and
// characters a path may not hold are escaped, so IDs differing only in case share one path.
TEST(BusProtocolTest, everyProgIdHasAValidClassPathThatIgnoresCase) {
    struct Case {
        const char* progId;
        const char* path;
    } cases[] = {
        {"Quorbel.SphereAgent", "/org/quorbel/classes/quorbel/sphereagent"},
        {"QUESSOR.QUESSOR", "/org/quorbel/classes/quessor/quessor"},
        {"Quessor.Quessor", "/org/quorbel/classes/quessor/quessor"},
        {"Tressik.Measure-2", "/org/quorbel/classes/tressik/measure_2d2"},
        {"A..B.", "/org/quorbel/classes/a/_/b/_"},
        {"", "/org/quorbel/classes/_"},
    };
    for (const Case& c : cases) {
        const QString path = classPath(c.progId);
        EXPECT_EQ(path.toStdString(), c.path) << c.progId;
        // QDBusObjectPath leaves its path empty when given an invalid one, so this checks that
        // D-Bus would accept the path.
        EXPECT_FALSE(QDBusObjectPath(path).path().isEmpty()) << c.progId << " gives no valid path";
    }
}

// Only the Quorbel component's classes whose names end in Agent, in any case, go to the server
// name; a bare "Quorbel" or a near-miss prefix such as "QuorbelX" falls to the host.
TEST(BusProtocolTest, theAgentsAreTheServersAndEveryOtherClassTheHosts) {
    EXPECT_EQ(busNameForProgId("Quorbel.PointAgent"), ServerBusName);
    EXPECT_EQ(busNameForProgId("quorbel.widthagent"), ServerBusName);
    for (const char* progId : {"Tavrine.Tavrine", "Brennoch.Application", "Tressik.Measure",
                               "Quorbel", "QuorbelX.Agent"})
        EXPECT_EQ(busNameForProgId(progId), HostBusName) << progId;
}

// Unique names start with ':' and, like well-known names, need at least two elements. Well-known
// elements may not be empty or start with a digit, and only ASCII letters, digits, '_' and '-'
// pass. The last two cases sit at the 255-character limit: "a." plus 253 letters is 255 long, one
// more letter is too many.
TEST(BusProtocolTest, busNamesAreThoseDBusAccepts) {
    struct Case {
        QString name;
        bool valid;
        bool unique;
    } cases[] = {
        {":1.42", true, true},
        {":1.2.3", true, true},
        {":x-y._", true, true},
        {"org.quorbel.Host", true, false},
        {"a_b.c-d", true, false},
        {"zz", false, false},
        {":1", false, false},
        {"", false, false},
        {":", false, false},
        {"org..Host", false, false},
        {".org.Host", false, false},
        {"org.Host.", false, false},
        {"org.1Host", false, false},
        {"org.Ho st", false, false},
        {"org.H\u00f6st", false, false},
        {"a." + QString(253, 'b'), true, false},
        {"a." + QString(254, 'b'), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isValidBusName(c.name), c.valid) << c.name.toStdString();
        EXPECT_EQ(isUniqueBusName(c.name), c.unique) << c.name.toStdString();
    }
}
