#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "Scenario.h"
#include "ScenarioEnvironment.h"
#include "services/RegEntry.h"

namespace quorbel {
namespace {

std::string bilateralColumns() {
    RegEntry key;
    key.OpenKey("Users\\Operator\\InspectionDefaults\\Columns");
    return key.GetString("Bilateral");
}

// A store of the user's own gets the shipped report defaults once, and never loses the
// operator's own choices to them.
TEST(ScenarioEnvironment, givesAUsersOwnStoreTheReportDefaultsOnlyWhenItHasNone) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Scenario settings;
    settings.registryStore = dir.filePath("own.sqlite").toStdString();
    ScenarioEnvironment environment(settings);

    EXPECT_TRUE(environment.provideReportDefaults());
    EXPECT_EQ(bilateralColumns(), "A,N,P,M,D,O");

    RegEntry key;
    key.OpenKey("Users\\Operator\\InspectionDefaults\\Columns");
    key.SetString("Bilateral", "A,N");
    EXPECT_FALSE(environment.provideReportDefaults());
    EXPECT_EQ(bilateralColumns(), "A,N");
}

}  // namespace
}  // namespace quorbel
