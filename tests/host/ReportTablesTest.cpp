/*
 * Checks that the host keeps a report table for each feature. A PostingHost subclass posts lists
 * of instructions and fits spheres from buffered points, asserting that each instruction succeeds.
 * The tests then compare the shown table in model->report with each stored feature's copy, write
 * one cell through CommonData, and see how configured actuals mix with computed ones.
 */
#include <gtest/gtest.h>

#include "CommonData.h"
#include "HostContext.h"
#include "HostFeatures.h"
#include "PostingHost.h"
#include "ReferenceHost.h"

using namespace quorbel;

namespace {

// Four points on a sphere of radius 5 around (10, 0, 0), four on one of radius 2 around the
// origin.
HostConfig twoSpheres() {
    HostConfig c;
    c.features = {test::MakePoint("A1", {15, 0, 0}), test::MakePoint("A2", {5, 0, 0}),
                  test::MakePoint("A3", {10, 5, 0}), test::MakePoint("A4", {10, 0, 5}),
                  test::MakePoint("B1", {2, 0, 0}),  test::MakePoint("B2", {-2, 0, 0}),
                  test::MakePoint("B3", {0, 2, 0}),  test::MakePoint("B4", {0, 0, -2})};
    return c;
}

// Every instruction of a step must succeed.
struct Host : test::PostingHost {
    using PostingHost::PostingHost;
    // ASSERT_EQ inside this void helper returns only from the helper: a failed post stops the rest
    // of the list, but the calling test continues.
    void postAll(const std::vector<std::string>& texts) {
        for (const std::string& t : texts) ASSERT_EQ(post(t), hoststatus::Ok) << t;
    }
    // Buffers the points prefix1 to prefix4 and fits a sphere through them.
    void sphere(const std::string& prefix) {
        postAll({"CB INTERNAL", "BM INTERNAL," + prefix + "1", "BM INTERNAL," + prefix + "2",
                 "BM INTERNAL," + prefix + "3", "BM INTERNAL," + prefix + "4", "BS INTERNAL"});
    }
};

// Row indices of the report table: row 2 holds X and row 5 the diameter.
constexpr int X = 2, Diameter = 5;

}  // namespace

TEST(ReportTables, eachFeatureKeepsItsTableAndDeviationsUseTheShownFeaturesNominals) {
    Host host(twoSpheres());
    host.sphere("A");
    // Worked: sphere A has diameter 10 against a nominal of 10.1, giving a deviation of -0.1. That
    // is 0.05 beyond the lower tolerance of .05, hence -0.05.
    host.postAll({"SF SPH1", "DV 5,1,10.1", "DV 5,2,.05", "DV 5,3,.05", "DT 5"});
    const ReportTable first = host.model->report;
    EXPECT_NEAR(first.at(Diameter, ReportTable::Actual), 10, 1e-9);
    EXPECT_NEAR(first.at(Diameter, ReportTable::Deviation), -0.1, 1e-9);
    EXPECT_NEAR(first.at(Diameter, ReportTable::OutOfTolerance), -0.05, 1e-9);
    EXPECT_EQ(host.stored("SPH1").report, first);

    // The next construction shows a table of its own: its true actuals, no nominals.
    host.sphere("B");
    // A reference, so it shows the later SF, DV and DT results for SPH2.
    ReportTable& shown = host.model->report;
    EXPECT_NEAR(shown.at(Diameter, ReportTable::Actual), 4, 1e-9);
    EXPECT_NEAR(shown.at(X, ReportTable::Actual), 0, 1e-9);
    EXPECT_EQ(shown.at(Diameter, ReportTable::Nominal), 0);
    host.postAll({"SF SPH2", "DV 5,1,4.02", "DT 5"});
    // 4 - 4.02 = -0.02.
    EXPECT_NEAR(shown.at(Diameter, ReportTable::Deviation), -0.02, 1e-9);
    EXPECT_EQ(host.stored("SPH2").report, shown);
    EXPECT_EQ(host.stored("SPH1").report, first);
}

TEST(ReportTables, valuesWrittenThroughCommonDataReachTheStoredFeaturesTable) {
    Host host(twoSpheres());
    host.sphere("A");
    host.postAll({"SF SPH1"});
    auto common = std::make_shared<CommonData>(host.model);
    // CommonData must be initialized with the configured process and handle before put reaches the
    // model.
    ASSERT_TRUE(common
                    ->call("Initialize", host.model->config.commonDataProcess,
                           host.model->config.commonDataHandle)
                    .toBool());
    common->put("s", Variant::i2(Diameter), Variant::i2(ReportTable::Nominal), 9.9);
    EXPECT_EQ(host.stored("SPH1").report.at(Diameter, ReportTable::Nominal), 9.9);
}

TEST(ReportTables, configuredActualsFillOnlyWhatTheGeometryLeavesOpen) {
    struct Case {
        const char* what;
        bool withGeometry;
        double expectedX, expectedWidth, expectedPosition;
    } cases[] = {
        // A sphere has a centre but no width or position actual of its own.
        {"computed sphere", true, 10, 7.5, 0.3},
        // Without geometry every configured row stands.
        {"no geometry", false, 42, 7.5, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostConfig config = twoSpheres();
        // Configures actuals for X (42), row 8 (7.5) and the position row (0.3).
        config.constructedActuals = {{X, 42}, {8, 7.5}, {ReportTable::PositionRow, 0.3}};
        if (!c.withGeometry) {
            // With every point at the origin no sphere geometry results. Turning the refusal off
            // lets BS still succeed, so all three configured values stand.
            config.refusesImpossibleGeometry = false;
            for (Feature& f : config.features) f.geometry.position = {0, 0, 0};
        }
        Host host(config);
        host.sphere("A");
        const ReportTable& r = host.model->report;
        // The computed centre's x of 10 replaces the configured 42; rows the sphere leaves open
        // keep their configured values.
        EXPECT_NEAR(r.at(X, ReportTable::Actual), c.expectedX, 1e-9);
        EXPECT_EQ(r.at(8, ReportTable::Actual), c.expectedWidth);
        EXPECT_EQ(r.at(ReportTable::PositionRow, ReportTable::Actual), c.expectedPosition);
    }
}
