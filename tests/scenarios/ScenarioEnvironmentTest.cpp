#include <gtest/gtest.h>

#include <QLocale>
#include <QTemporaryDir>
#include <clocale>

#include "ProcessLocale.h"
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
// The scenario's locale is the operator's machine's: Qt's and the C library's alike, so that a
// fault that reads numbers through the C library shows in a scenario too.
TEST(ScenarioLocale, setsTheProcessLocaleAsWellAsQts) {
    test::ProcessLocale restored("en_US");
    Scenario german;
    german.locale = "de_DE";
    UseScenarioLocale(german);
    EXPECT_EQ(QLocale().decimalPoint(), ",");
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "de_DE.UTF-8");

    Scenario unnamed;
    UseScenarioLocale(unnamed);
    EXPECT_EQ(QLocale().name(), "en_US");
    EXPECT_STREQ(std::localeconv()->decimal_point, ",") << "the process keeps its locale";

    Scenario missing;
    missing.locale = "xh_ZA";
    try {
        UseScenarioLocale(missing);
        ADD_FAILURE() << "a locale that is not installed was taken";
    } catch (const ScenarioError& e) {
        EXPECT_EQ(e.path(), "locale");
        EXPECT_NE(std::string(e.what()).find("xh_ZA.UTF-8 is not installed"), std::string::npos)
            << e.what();
    }
}

}  // namespace quorbel
