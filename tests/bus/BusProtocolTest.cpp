#include <gtest/gtest.h>

#include <QDBusObjectPath>

#include "bus/BusProtocol.h"

using namespace quorbel::bus;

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
        EXPECT_FALSE(QDBusObjectPath(path).path().isEmpty()) << c.progId << " gives no valid path";
    }
}

TEST(BusProtocolTest, theAgentsAreTheServersAndEveryOtherClassTheHosts) {
    EXPECT_EQ(busNameForProgId("Quorbel.PointAgent"), ServerBusName);
    EXPECT_EQ(busNameForProgId("quorbel.widthagent"), ServerBusName);
    for (const char* progId : {"Tavrine.Tavrine", "Brennoch.Application", "Tressik.Measure",
                               "Quorbel", "QuorbelX.Agent"})
        EXPECT_EQ(busNameForProgId(progId), HostBusName) << progId;
}
