/*
 * Drives the instruction executor through test::PostingHost. Each test posts instruction text,
 * checks the returned hoststatus code, and then inspects the HostModel: the internal buffer, the
 * pending fit, the newest-first feature list, the report table and the record of posts. partConfig
 * builds a part with exactly known geometry, so fitted values can be compared with tight
 * tolerances. Every test and table case constructs its own Host, so features stored or buffered in
 * one case never reach another.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "HostContext.h"
#include "HostFeatures.h"
#include "PostingHost.h"
#include "ReferenceHost.h"
#include "automation/VariantArray.h"

using namespace quorbel;

namespace {

// A host with six points on a sphere of radius 5 around (10, 0, 0), and one of each other kind.
HostConfig partConfig() {
    // Listed newest first, so PNT6 is the front feature. PNT1 to PNT6 sit 5 units from (10, 0, 0)
    // along each axis, the two lines run along X at y = -20 and y = +20, and the plane lies at z =
    // 2.
    HostConfig c;
    c.features = {test::MakePoint("PNT6", {10, 0, -5}),
                  test::MakePoint("PNT5", {10, 0, 5}),
                  test::MakePoint("PNT4", {10, -5, 0}),
                  test::MakePoint("PNT3", {10, 5, 0}),
                  test::MakePoint("PNT2", {5, 0, 0}),
                  test::MakePoint("PNT1", {15, 0, 0}),
                  test::MakeFeature("LIN1", 3, {0, -20, 0}, {1, 0, 0}),
                  test::MakeFeature("LIN2", 3, {0, 20, 0}, {1, 0, 0}),
                  test::MakeFeature("PLN1", 2, {0, 0, 2}),
                  test::MakeFeature("CON1", 13, {0, 0, 0}, {0, 0, 1}, 0, 90),
                  test::MakeFeature("SPH9", 7, {0, 0, 0}, {0, 0, 1}, 10),
                  test::MakeFeature("CIR1", 4, {0, 0, 0}, {0, 0, 1}, 10),
                  test::MakeFeature("CIR2", 4, {6, 0, 0}, {0, 0, 1}, 10)};
    // Six points on a cone of 90 degrees with its apex at the origin, axis +Z.
    for (int i = 0; i < 6; ++i) {
        // The first three points have height 2, the last three height 4, and each is 2.1 radians
        // further round the axis. Because the radius h equals the height h, each point lies on a
        // cone with a 45 degree half-angle; for example, CP1 is (2, 0, 2).
        const double h = i < 3 ? 2 : 4, t = 2.1 * i;
        c.features.push_back(
            test::MakePoint("CP" + std::to_string(i + 1), {h * std::cos(t), h * std::sin(t), h}));
    }
    return c;
}

// The part's host unless a test gives another.
struct Host : test::PostingHost {
    // Tests that need a changed configuration copy partConfig, edit it and pass it in.
    explicit Host(HostConfig c = partConfig()) : PostingHost(std::move(c)) {}
};

}  // namespace

TEST(InstructionExecutor, sphereFitIsPendingUntilStoredAsNewestFeature) {
    Host host;
    // CB starts the internal buffer, each BM adds one named point, CM OFF switches compensation
    // off, and BS fits a sphere to the four buffered points.
    ASSERT_EQ(host.postAll({"CB INTERNAL", "BM INTERNAL,PNT1", "BM INTERNAL,PNT2",
                            "BM INTERNAL,PNT3", "BM INTERNAL,PNT5", "CM OFF", "BS INTERNAL"}),
              hoststatus::Ok);
    HostModel& m = *host.model;
    EXPECT_EQ(m.internalBuffer.size(), 4u);
    EXPECT_FALSE(m.compensation);
    ASSERT_TRUE(m.pending.has_value());
    // The fit sets s4 to 7 and fills the report table, but the feature list is unchanged until SF.
    EXPECT_EQ(m.s4, 7);
    EXPECT_EQ(host.featureNames().front(), "PNT6");  // not stored yet
    // The four points lie on a sphere of radius 5 around (10, 0, 0).
    EXPECT_NEAR(m.report.at(2, ReportTable::Actual), 10, 1e-9);
    EXPECT_NEAR(m.report.at(3, ReportTable::Actual), 0, 1e-9);
    EXPECT_NEAR(m.report.at(5, ReportTable::Actual), 10, 1e-9);
    EXPECT_NEAR(m.report.at(6, ReportTable::Actual), 5, 1e-9);
    EXPECT_NEAR(m.report.at(13, ReportTable::Actual), 0, 1e-9);  // no form error
    EXPECT_NEAR(m.featureLibrary.diameter, 10, 1e-9);
    EXPECT_NEAR(m.featureLibrary.firstPosition[0], 10, 1e-9);

    // SF stores the pending fit at the front of the list as type 7, clears pending, and assigns
    // sequence number 1.
    EXPECT_EQ(host.post("SF SPH1"), hoststatus::Ok);
    EXPECT_FALSE(m.pending.has_value());
    EXPECT_EQ(m.features.front().name, "SPH1");
    EXPECT_EQ(m.features.front().type, 7);
    EXPECT_EQ(m.lastSequenceNumber, 1);

    // ID and RP change the newest stored feature, not a pending one.
    EXPECT_EQ(host.postAll({"ID batch 7", "RP %#ANPMD:X,Y,DI"}), hoststatus::Ok);
    EXPECT_EQ(m.features.front().identification, "batch 7");
    EXPECT_EQ(m.features.front().reportFormat, "%#ANPMD:X,Y,DI");
}

// Each case ends in a construction whose s4 must equal the type that SF then stores. For example,
// the BS, BC and BP fits give 7, 4 and 2, and PT of two points gives a point (1).
TEST(InstructionExecutor, eachConstructionImpliesItsFeatureType) {
    struct Case {
        std::vector<std::string> instructions;
        int16_t type;
    } cases[] = {
        {{"CB INTERNAL", "BM INTERNAL,PNT1", "BM INTERNAL,PNT2", "BM INTERNAL,PNT3",
          "BM INTERNAL,PNT4", "BM INTERNAL,PNT5", "CM OFF", "BI INTERNAL,PLNE"},
         10},
        {{"CB INTERNAL", "BM INTERNAL,PNT1", "BM INTERNAL,PNT2", "BM INTERNAL,PNT3",
          "BM INTERNAL,PNT4", "BM INTERNAL,PNT5", "CM OFF", "BD INTERNAL"},
         16},
        {{"CB INTERNAL", "BM INTERNAL,CP1", "BM INTERNAL,CP2", "BM INTERNAL,CP3", "BM INTERNAL,CP4",
          "BM INTERNAL,CP5", "BM INTERNAL,CP6", "CM OFF", "BK INTERNAL"},
         13},
        {{"CB INTERNAL", "BM INTERNAL,PNT1", "BM INTERNAL,PNT2", "B3 INTERNAL"}, 3},
        {{"CB INTERNAL", "BM INTERNAL,PNT1", "BM INTERNAL,PNT2", "BM INTERNAL,PNT3", "BP INTERNAL"},
         2},
        {{"CB INTERNAL", "BM INTERNAL,PNT1", "BM INTERNAL,PNT2", "BM INTERNAL,PNT3", "CM OFF",
          "BC INTERNAL"},
         4},
        {{"PT PNT1,PNT2"}, 1},
        {{"FI CIR1,CIR2,-Z"}, 1},
        {{"PL PLN1,ZX"}, 3},
        {{"NL PNT1,LIN1"}, 3},
        {{"NP PNT1,LIN1"}, 2},
        {{"PP PNT1,XY"}, 2},
        {{"KK R,12.5,CON1"}, 4},
        {{"KK I,PLN1,SPH9"}, 4},
        {{"KK Z,20,CON1"}, 4},
        {{"CM OFF", "WB LIN1,PNT1"}, 20},
    };
    // A fresh Host per case keeps the name NEW1 free for every SF.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instructions.back());
        Host host;
        ASSERT_EQ(host.postAll(c.instructions), hoststatus::Ok);
        EXPECT_EQ(host.model->s4, c.type);
        ASSERT_EQ(host.post("SF NEW1"), hoststatus::Ok);
        EXPECT_EQ(host.model->features.front().type, c.type);
    }
}

// Each refused instruction returns its status and leaves the feature names as they were, so a
// failed construction must not store anything.
TEST(InstructionExecutor, refusesWhatItCannotDoAndChangesNothing) {
    struct Case {
        std::vector<std::string> before;
        std::string instruction;
        int16_t status;
    } cases[] = {
        {{"CB INTERNAL"}, "BM INTERNAL,NOPE", hoststatus::UnknownFeature},
        {{"CB INTERNAL", "BM INTERNAL,PNT1", "BM INTERNAL,PNT2", "BM INTERNAL,PNT3"},
         "BS INTERNAL",
         hoststatus::NotEnoughInputs},
        {{}, "PT PNT1", hoststatus::BadArgument},
        {{}, "PT PNT1,GHOST", hoststatus::UnknownFeature},
        {{}, "KK R,ten,CON1", hoststatus::BadArgument},
        {{}, "FI CIR1,CIR2,up", hoststatus::BadArgument},
        {{}, "FI CIR1,CIR2", hoststatus::BadArgument},
        {{}, "KK Q,5,CON1", hoststatus::BadArgument},
        {{}, "SF NEW1", hoststatus::NothingToStore},
        {{"PT PNT1,PNT2"}, "SF PNT3", hoststatus::NameInUse},
        {{"PT PNT1,PNT2"}, "SF ", hoststatus::BadArgument},
        {{}, "DT 18", hoststatus::BadArgument},
        {{}, "DT 2.5", hoststatus::BadArgument},
        {{}, "FM 1,ANPMD", hoststatus::BadArgument},
        {{}, "DV 2,1", hoststatus::BadArgument},
        {{}, "DV 5,1,1e400", hoststatus::BadArgument},  // no table value is infinite
        {{}, "CB EXTERNAL", hoststatus::BadArgument},
    };
    // namesBefore is taken after the setup posts, so only the refused instruction itself is
    // tested.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instruction);
        Host host;
        ASSERT_EQ(host.postAll(c.before), hoststatus::Ok);
        std::vector<std::string> namesBefore = host.featureNames();
        EXPECT_EQ(host.post(c.instruction), c.status);
        EXPECT_EQ(host.featureNames(), namesBefore);
    }
}

// DT sets deviation to actual minus nominal, and out-of-tolerance to the amount beyond the band,
// or 0 inside it. For example, 10.08 against 10 with plus 0.05 gives deviation 0.08 and excess
// 0.03. A minus tolerance counts by its size, so -0.02 behaves like 0.02.
TEST(InstructionExecutor, deviationInstructionComputesDeviationAndOutOfTolerance) {
    struct Case {
        const char* what;
        bool limit;
        int row;
        double actual, nominal, plus, minus;
        double deviation, outOfTolerance;
    } cases[] = {
        {"inside", false, 5, 10.02, 10, 0.05, 0.05, 0.02, 0},
        {"above", false, 5, 10.08, 10, 0.05, 0.05, 0.08, 0.03},
        {"below", false, 5, 9.9, 10, 0.05, 0.02, -0.1, -0.08},
        {"minus given negative", false, 5, 9.9, 10, 0.05, -0.02, -0.1, -0.08},
        {"untoleranced", false, 2, 4, 0, 0, 0, 4, 0},
        {"limits, inside", true, 5, 10.02, 10, 10.05, 9.95, 0.02, 0},
        {"limits, above", true, 5, 10.1, 10, 10.05, 9.95, 0.1, 0.05},
        {"limits, below", true, 5, 9.9, 10, 10.05, 9.95, -0.1, -0.05},
        {"form, too large", false, 13, 0.03, 0, 0.02, 0, 0.03, 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostConfig cfg = partConfig();
        cfg.limitTolerancing = c.limit;
        Host host(cfg);
        ReportTable& r = host.model->report;
        r.at(c.row, ReportTable::Actual) = c.actual;
        r.at(c.row, ReportTable::Nominal) = c.nominal;
        r.at(c.row, ReportTable::Plus) = c.plus;
        r.at(c.row, ReportTable::Minus) = c.minus;
        ASSERT_EQ(host.post("DT " + std::to_string(c.row)), hoststatus::Ok);
        EXPECT_NEAR(r.at(c.row, ReportTable::Deviation), c.deviation, 1e-9);
        EXPECT_NEAR(r.at(c.row, ReportTable::OutOfTolerance), c.outOfTolerance, 1e-9);
    }
}

// Offsets are 0.03 in X and -0.04 in Y (Y nominal left 0), a radial offset of 0.05 and hence a
// diameter of 0.1. That is 0.02 over the 0.08 position tolerance.
TEST(InstructionExecutor, positionDeviationIsTheDiameterOfTheCentresOffset) {
    Host host;
    ReportTable& r = host.model->report;
    r.at(2, ReportTable::Actual) = 10.03;
    r.at(2, ReportTable::Nominal) = 10;
    r.at(3, ReportTable::Actual) = -0.04;
    r.at(ReportTable::PositionRow, ReportTable::Plus) = 0.08;
    ASSERT_EQ(host.post("DT 9"), hoststatus::Ok);
    EXPECT_NEAR(r.at(9, ReportTable::Deviation), 0.1, 1e-9);
    EXPECT_NEAR(r.at(9, ReportTable::OutOfTolerance), 0.02, 1e-9);
}

TEST(InstructionExecutor, keepsReportFormatAndReportValues) {
    Host host;
    // FM keeps the text after "0," as the format. DV writes row, column, value, and ".05" without
    // a leading zero is accepted.
    EXPECT_EQ(host.postAll({"FM 0,%#!ANPMD:X,Y,DI", "DV 5,1,10.5", "DV 5,2,.05"}), hoststatus::Ok);
    EXPECT_EQ(host.model->reportFormat, "%#!ANPMD:X,Y,DI");
    EXPECT_EQ(host.model->report.at(5, 1), 10.5);
    EXPECT_EQ(host.model->report.at(5, 2), 0.05);
}

TEST(InstructionExecutor, measuringAddsTheNewFeatureBeforeTheInstructionCompletes) {
    HostConfig cfg = partConfig();
    // Planned measurements are used in order, one per AG post: the first fails and the second
    // yields EDGE1.
    PlannedMeasurement failed;
    failed.succeeds = false;
    PlannedMeasurement named;
    named.name = "EDGE1";
    named.geometry.position = {1, 2, 3};
    cfg.measurements = {failed, named};
    cfg.measuringAgentProgIds = {"Tressik.Measure", "Other.Probe"};
    Host host(cfg);

    // A failed measurement returns MeasureFailed and adds no feature.
    EXPECT_EQ(host.post("AG Tressik.Measure Point"), hoststatus::MeasureFailed);
    EXPECT_EQ(host.featureNames().front(), "PNT6");

    EXPECT_EQ(host.post("AG Tressik.Measure Circle"), hoststatus::Ok);
    EXPECT_EQ(host.model->features.front().name, "EDGE1");
    // The kind word sets the type (Circle gives 4), and the planned geometry is copied onto the
    // feature.
    EXPECT_EQ(host.model->features.front().type, 4);
    EXPECT_EQ(host.model->features.front().geometry.position, (Vector3{1, 2, 3}));

    EXPECT_EQ(host.post("AG Other.Probe Point"), hoststatus::Ok);
    // With the planned measurements used up, the name is generated: PNT1 to PNT6 exist, so a point
    // becomes PNT7, and a sphere SPH1 with type 7.
    EXPECT_EQ(host.model->features.front().name, "PNT7");  // first free number
    EXPECT_EQ(host.post("AG Other.Probe Sphere"), hoststatus::Ok);
    EXPECT_EQ(host.model->features.front().name, "SPH1");
    EXPECT_EQ(host.model->s4, 7);

    // The new feature is what FeatureGetLast reports next.
    std::vector<Variant> args{VariantArray::fromList({Variant::i2(7)}), Variant()};
    // FeatureGetLast filtered to type 7 returns the just-measured SPH1 from the context.
    host.context->invoke("FeatureGetLast", InvokeKind::Method, args);
    EXPECT_EQ(args[1].toArray()->toList()[0].toString(), "SPH1");

    // An unknown kind still reaches the agent and then fails; an unlisted agent fails; a missing
    // kind is BadArgument. Only the Point, Circle and Banana posts called Tressik.Measure, hence
    // 3.
    EXPECT_EQ(host.post("AG Tressik.Measure Banana"), hoststatus::MeasureFailed);
    EXPECT_EQ(host.post("AG No.Such.Agent Point"), hoststatus::MeasureFailed);
    EXPECT_EQ(host.post("AG Tressik.Measure"), hoststatus::BadArgument);
    EXPECT_EQ(host.model->callsTo("Tressik.Measure", "Measure").size(), 3u);
}

TEST(InstructionExecutor, unknownInstructionsAreRecordedAndSucceedUnlessConfiguredToFail) {
    Host lenient;
    // Unknown instructions are kept in unknownInstructions in posting order, even a bare "X" with
    // no arguments.
    EXPECT_EQ(lenient.post("ZZ 1,2"), hoststatus::Ok);
    EXPECT_EQ(lenient.post("X"), hoststatus::Ok);
    EXPECT_EQ(lenient.model->unknownInstructions, (std::vector<std::string>{"ZZ 1,2", "X"}));

    HostConfig cfg = partConfig();
    // unknownInstructionsFail turns the same instruction into UnknownInstruction.
    cfg.unknownInstructionsFail = true;
    Host strict(cfg);
    EXPECT_EQ(strict.post("ZZ 1,2"), hoststatus::UnknownInstruction);
}

TEST(InstructionExecutor, configuredStatusRefusesOrForcesByPrefixAndIndex) {
    HostConfig cfg = partConfig();
    // A rule is a prefix and a zero-based post index (-1 meaning any post) mapped to a forced
    // status. A non-zero status refuses the post without running it, and 0 reports success.
    cfg.statusRules = {{{"BM INTERNAL,PNT2", -1}, 9},  // refused: never buffered
                       {{"", 4}, 11},                  // the fifth post, whatever it is
                       {{"SF ", -1}, 0}};              // forced success
    Host host(cfg);
    std::vector<int16_t> statuses;
    for (const char* t : {"CB INTERNAL", "BM INTERNAL,PNT1", "BM INTERNAL,PNT2", "BM INTERNAL,PNT3",
                          "BM INTERNAL,PNT4", "SF NOTHING"})
        statuses.push_back(host.post(t));
    // The fifth post (index 4), BM INTERNAL,PNT4, is refused with 11. SF NOTHING would find
    // nothing to store, but the "SF " rule forces 0.
    EXPECT_EQ(statuses, (std::vector<int16_t>{0, 0, 9, 0, 11, 0}));
    // Refused posts are never executed, so only PNT1 and PNT3 were buffered.
    EXPECT_EQ(host.model->internalBuffer, (std::vector<std::string>{"PNT1", "PNT3"}));
    // Every post is recorded with its status and zero-based index, including refused and forced
    // ones.
    ASSERT_EQ(host.model->posted.size(), 6u);
    EXPECT_EQ(host.model->posted[2].status, 9);
    EXPECT_EQ(host.model->posted[5].index, 5);
}
