// The host's constructions from two features and the circles on cones and spheres, run
// through the instruction executor against a part whose geometry is known exactly.
#include <gtest/gtest.h>

#include <cmath>

#include "Construction.h"
#include "HostFeatures.h"
#include "InstructionExecutor.h"
#include "ProcessLocale.h"

using namespace quorbel;

namespace {

// Builds a part whose results can be worked by hand. The last number of circles, cylinders and
// spheres is a diameter: C1 and C2 both have diameter 10, so their radius-5 circles 6 apart meet
// at (3, ±4, 0). K1 has its apex at z = 10, opens downward and has a full angle of 90. Each of its
// sections therefore has a radius equal to its distance from the apex.
HostConfig knownPart() {
    // The expectations compare model.s4 against these codes: 1 for a built point, 3 for a line, 2
    // for a plane and 4 for a circle.
    constexpr int16_t Point = 1, Plane = 2, Line = 3, Circle = 4, Sphere = 7, Cylinder = 10,
                      Cone = 13;
    HostConfig c;
    c.features = {
        test::MakeFeature("P1", Point, {0, 0, 0}),
        test::MakeFeature("P2", Point, {10, 0, 0}),
        test::MakeFeature("P3", Point, {5, 5, 0}),
        test::MakeFeature("L1", Line, {0, 0, 0}, {1, 0, 0}),
        test::MakeFeature("L2", Line, {0, 10, 5}, {0, 1, 0}),  // skew to L1, 5 above it
        test::MakeFeature("L3", Line, {7, 3, 0}, {-1, 0, 0}),  // parallel to L1, 3 beside it
        test::MakeFeature("PL1", Plane, {0, 0, 2}),
        test::MakeFeature("PL2", Plane, {4, 0, 0}, {1, 0, 0}),
        test::MakeFeature("PL3", Plane, {0, 0, 8}),
        test::MakeFeature("PL4", Plane, {0, 0, 12}),
        test::MakeFeature("C1", Circle, {0, 0, 0}, {0, 0, 1}, 10),
        test::MakeFeature("C2", Circle, {6, 0, 0}, {0, 0, 1}, 10),
        test::MakeFeature("C3", Circle, {20, 0, 0}, {0, 0, 1}, 10),
        test::MakeFeature("CY1", Cylinder, {0, 0, -5}, {0, 0, 1}, 10),
        test::MakeFeature("S1", Sphere, {0, 0, 0}, {0, 0, 1}, 20),
        test::MakeFeature("K1", Cone, {0, 0, 10}, {0, 0, -1}, 0, 90),
    };
    return c;
}

// One construction and the geometry it must leave pending. Diameter and width default to zero for
// constructions that have none, and they are still checked against that zero.
struct Expected {
    const char* instruction;
    int16_t type;
    Vector3 position;
    Vector3 direction;  // compared without sign; {0, 0, 0}: not compared
    double diameter = 0;
    double width = 0;
};

// Uses an absolute tolerance of 1e-9 per coordinate and names the failing index.
void expectNear(const Vector3& actual, const Vector3& expected, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-9) << what << " " << i;
}

}  // namespace

TEST(PairConstruction, buildsEachConstructionWithItsGeometry) {
    // S1 has radius 10 and PL1 lies at z = 2, so the section's radius is sqrt(100 - 4) = sqrt(96).
    const double chord = 2 * std::sqrt(96.0);  // the section of S1 at 2 from its centre
    // Worked cases: PT L1,L2 is the midpoint of the common perpendicular from (0, 0, 0) to (0, 0,
    // 5). KK R,6,S1 sets the circle sqrt(100 - 36) = 8 along the axis with diameter 12. KK O,6,S1
    // cuts at offset 6, giving radius 8 and diameter 16. KK R,4,K1 lies 4 below the apex at z = 6,
    // with diameter 8. WB L1,L3 spans y = 0 to y = 3 for a width of 3, centred midway between the
    // lines' origins.
    const Expected cases[] = {
        {"PT P1,P2", 1, {5, 0, 0}, {0, 0, 0}},
        {"PT L1,L2", 1, {0, 0, 2.5}, {0, 0, 0}},
        {"PT L1,PL2", 1, {4, 0, 0}, {0, 0, 0}},
        {"PT P3,L1", 1, {5, 0, 0}, {0, 0, 0}},
        {"PT P3,PL1", 1, {5, 5, 2}, {0, 0, 0}},
        {"FI C1,C2,+Y", 1, {3, 4, 0}, {0, 0, 0}},
        {"FI C1,C2,-Y", 1, {3, -4, 0}, {0, 0, 0}},
        {"FI CY1,L3,+X", 1, {4, 3, 0}, {0, 0, 0}},
        {"FI CY1,L3,-X", 1, {-4, 3, 0}, {0, 0, 0}},
        {"PL L1,PL1", 3, {0, 0, 2}, {1, 0, 0}},
        {"PL PL1,PL2", 3, {4, 0, 2}, {0, 1, 0}},
        {"PL P3,L1", 3, {5, 5, 0}, {1, 0, 0}},
        {"NL P3,L1", 3, {5, 5, 0}, {0, 1, 0}},
        {"NL P3,PL1", 3, {5, 5, 0}, {0, 0, 1}},
        {"NL L1,L2", 3, {0, 0, 0}, {0, 0, 1}},
        {"NP P1,P2", 2, {5, 0, 0}, {1, 0, 0}},
        {"NP L1,L3", 2, {0, 1.5, 0}, {0, 1, 0}},
        {"NP P3,L1", 2, {5, 5, 0}, {1, 0, 0}},
        {"NP L1,PL1", 2, {0, 0, 0}, {0, 1, 0}},
        {"PP PL1,PL3", 2, {0, 0, 5}, {0, 0, 1}},
        {"PP PL1,PL2", 2, {3.5, 0, 2.5}, {1 / std::sqrt(2.0), 0, 1 / std::sqrt(2.0)}},
        {"PP P3,L1", 2, {5, 5, 0}, {0, 0, 1}},
        {"PP P3,PL1", 2, {5, 5, 0}, {0, 0, 1}},
        {"PP L1,L2", 2, {0, 0, 0}, {0, 0, 1}},
        {"WB L1,P3", 20, {5, 2.5, 0}, {1, 0, 0}, 0, 5},
        {"WB L1,L3", 20, {3.5, 1.5, 0}, {1, 0, 0}, 0, 3},
        {"KK R,6,S1", 4, {0, 0, 8}, {0, 0, 1}, 12},
        {"KK O,6,S1", 4, {0, 0, 6}, {0, 0, 1}, 16},
        {"KK O,-6,S1", 4, {0, 0, -6}, {0, 0, 1}, 16},
        {"KK I,PL1,S1", 4, {0, 0, 2}, {0, 0, 1}, chord},
        {"KK Z,-6,S1", 4, {0, 0, -6}, {0, 0, 1}, 16},
        {"KK R,4,K1", 4, {0, 0, 6}, {0, 0, 1}, 8},
        {"KK O,3,K1", 4, {0, 0, 7}, {0, 0, 1}, 6},
        {"KK I,PL1,K1", 4, {0, 0, 2}, {0, 0, 1}, 16},
        {"KK Z,5,K1", 4, {0, 0, 5}, {0, 0, 1}, 10},
    };
    // A fresh model for each case keeps an earlier construction or report from leaking into the
    // next.
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.instruction);
        HostModel model(knownPart());
        ASSERT_EQ(InstructionExecutor(model).run(c.instruction, 0), hoststatus::Ok)
            << model.statusReason;
        // Success must leave a pending construction, and its type code must land in s4.
        ASSERT_TRUE(model.pending.has_value());
        EXPECT_EQ(model.s4, c.type);
        const Geometry& g = model.pending->geometry;
        expectNear(g.position, c.position, "position");
        // A zero expected direction skips the check. Otherwise the dot product with the expected
        // unit vector must be ±1, so either sign passes; this holds only if the actual direction
        // has unit length.
        if (c.direction != Vector3{0, 0, 0}) {
            const double along = g.direction[0] * c.direction[0] + g.direction[1] * c.direction[1] +
                                 g.direction[2] * c.direction[2];
            EXPECT_NEAR(std::abs(along), 1, 1e-9) << "direction";
        }
        EXPECT_NEAR(g.diameter, c.diameter, 1e-9);
        EXPECT_NEAR(g.width, c.width, 1e-9);
        // The report shows the same values.
        EXPECT_NEAR(model.report.at(2, ReportTable::Actual), c.position[0], 1e-9);
        EXPECT_NEAR(model.report.at(5, ReportTable::Actual), c.diameter, 1e-9);
        EXPECT_NEAR(model.report.at(6, ReportTable::Actual), c.diameter / 2, 1e-9);
        if (c.type == 20) {
            EXPECT_NEAR(model.report.at(8, ReportTable::Actual), c.width, 1e-9);
        }
    }
}

// A fitted sphere's direction is an accident of the fit; its circles at a radius or a distance
// lie about the working plane's normal, on the side that normal points to.
TEST(PairConstruction, sphereCirclesLieAboutTheWorkingPlaneNormalWhateverTheSpheresDirection) {
    // s1 selects the working plane; the cases pair 2 with the z normal, 3 with x and 4 with y.
    // Worked: KK R,6 on this radius-10 sphere lands sqrt(100 - 36) = 8 along that normal, not
    // along the sphere's tilted direction.
    const struct {
        int16_t workingPlane;
        const char* instruction;
        Vector3 position;
        Vector3 direction;
    } cases[] = {
        {2, "KK R,6,ST", {0, 0, 8}, {0, 0, 1}},
        {2, "KK O,-6,ST", {0, 0, -6}, {0, 0, 1}},
        {3, "KK R,6,ST", {8, 0, 0}, {1, 0, 0}},
        {4, "KK O,6,ST", {0, 6, 0}, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instruction);
        HostConfig config;
        config.s1 = c.workingPlane;
        // Tilted 3 degrees, as a fit through a few points of a cap leaves it.
        config.features = {test::MakeFeature("ST", 7, {0, 0, 0}, {0.0524, 0, 0.9986}, 20)};
        HostModel model(config);
        ASSERT_EQ(InstructionExecutor(model).run(c.instruction, 0), hoststatus::Ok)
            << model.statusReason;
        const Geometry& g = model.pending->geometry;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(g.position[i], c.position[i], 1e-9) << i;
            // Only the axis of the direction is checked, not its sign. The exact position shows
            // the centre moved to the side the normal points to.
            EXPECT_NEAR(std::abs(g.direction[i]), c.direction[i], 1e-9) << i;
        }
    }
}

TEST(PairConstruction, refusesImpossibleConstructionsWithTheirReasonAndKeepsTheReport) {
    // Worked reasons: KK O,11,S1 cuts beyond radius 10, and KK R,12,S1 asks for more than 10. KK
    // I,PL4,K1 uses the plane z = 12, above the apex at 10 of a cone opening downward. Each reason
    // is matched as a substring of statusReason.
    const struct {
        const char* instruction;
        const char* reason;
    } cases[] = {
        {"PT L1,L3", "parallel"},
        {"PT L1,PL1", "parallel to the plane"},
        {"PT PL1,PL2", "No point"},
        {"FI C1,C3,+X", "do not meet"},
        {"FI C1,C1,+X", "concentric"},
        {"FI P1,L1,+X", "No intersection point"},
        {"FI CY1,ZA,+X", "runs along the axis"},
        {"FI C3,L2,+X", "misses"},
        {"PL PL1,PL3", "parallel"},
        {"NL P1,L1", "lies on the line"},
        {"NL L1,L3", "parallel"},
        {"NP P1,P1", "coincide"},
        {"NP L1,L1", "coincide"},
        {"PP P1,L1", "lies on the line"},
        {"PP L1,L3", "parallel"},
        {"WB L1,L2", "not parallel"},
        {"WB PL1,P1", "No width"},
        {"KK I,PL4,S1", "misses the sphere"},
        {"KK O,11,S1", "misses the sphere"},
        {"KK R,12,S1", "no circle of radius"},
        {"KK I,PL2,K1", "not normal to the axis"},
        {"KK I,PL4,K1", "behind the apex"},
        {"KK O,-2,K1", "behind the apex"},
        {"KK R,5,C1", "only on a cone or a sphere"},
        {"KK I,L1,S1", "is no plane"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instruction);
        HostModel model(knownPart());
        InstructionExecutor executor(model);
        // A successful PT P1,P2 at index 0 gives a pending construction and a report for the
        // refused instruction, run at index 1, to leave untouched.
        ASSERT_EQ(executor.run("PT P1,P2", 0), hoststatus::Ok);
        // The copy is taken before the refusal so the whole table can be compared afterwards.
        const ReportTable before = model.report;
        EXPECT_EQ(executor.run(c.instruction, 1), hoststatus::Impossible);
        EXPECT_NE(model.statusReason.find(c.reason), std::string::npos) << model.statusReason;
        // Nothing changes: the earlier construction is still the pending one.
        EXPECT_EQ(model.report, before);
        EXPECT_EQ(model.s4, 1);
        ASSERT_TRUE(model.pending.has_value());
        EXPECT_EQ(model.pending->geometry.position, (Vector3{5, 0, 0}));
    }
}

// CB INTERNAL starts the buffer and each BM adds the named feature, with every run given the next
// index. Too few points for BK gives NotEnoughInputs rather than Impossible. B3 over P1 twice
// finds no second place.
TEST(PairConstruction, bufferedFitsRefuseDegenerateInputsWithTheReason) {
    const struct {
        std::vector<const char*> buffer;
        const char* fit;
        int16_t status;
        const char* reason;
    } cases[] = {
        {{"P1", "P2", "DP"}, "BP INTERNAL", hoststatus::Impossible, "one line"},
        {{"P1", "P2", "P3"}, "BK INTERNAL", hoststatus::NotEnoughInputs, "at least 6"},
        {{"P1", "P2", "P3", "DP"}, "BS INTERNAL", hoststatus::Impossible, "one plane"},
        {{"P1", "P1"}, "B3 INTERNAL", hoststatus::Impossible, "one place"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fit);
        HostModel model(knownPart());
        InstructionExecutor executor(model);
        int index = 0;
        ASSERT_EQ(executor.run("CB INTERNAL", index++), hoststatus::Ok);
        for (const char* name : c.buffer)
            ASSERT_EQ(executor.run(std::string("BM INTERNAL,") + name, index++), hoststatus::Ok);
        EXPECT_EQ(executor.run(c.fit, index), c.status);
        EXPECT_NE(model.statusReason.find(c.reason), std::string::npos) << model.statusReason;
        // A refused fit leaves nothing pending.
        EXPECT_FALSE(model.pending.has_value());
    }
}

TEST(PairConstruction, reportsTheConeAngleAndTheDeviationAgainstANominal) {
    HostModel model(knownPart());
    InstructionExecutor executor(model);
    ASSERT_EQ(executor.run("KK I,PL1,K1", 0), hoststatus::Ok);
    // DV on row 5 sets column 1 as the nominal and columns 2 and 3 as the tolerances, and DT 5
    // then evaluates that row.
    ASSERT_EQ(executor.run("SF CIR9", 1), hoststatus::Ok);
    // A circle built on the cone: diameter 16, against a nominal of 15.9 +-0.05.
    ASSERT_EQ(executor.run("DV 5,1,15.9", 2), hoststatus::Ok);
    ASSERT_EQ(executor.run("DV 5,2,0.05", 3), hoststatus::Ok);
    ASSERT_EQ(executor.run("DV 5,3,0.05", 4), hoststatus::Ok);
    ASSERT_EQ(executor.run("DT 5", 5), hoststatus::Ok);
    // Worked: 16 - 15.9 = 0.1, which exceeds the upper tolerance of 0.05 by 0.05.
    EXPECT_NEAR(model.report.at(5, ReportTable::Deviation), 0.1, 1e-9);
    EXPECT_NEAR(model.report.at(5, ReportTable::OutOfTolerance), 0.05, 1e-9);

    // A cone from the buffer reports its full angle in the angle row.
    Feature k1 = *model.findFeature("K1");
    double actuals[ReportTable::Rows];
    // fillActuals reads the configured cone directly, so row 7 holds the 90 it was made with.
    fillActuals(k1, actuals);
    EXPECT_EQ(actuals[7], 90);
}

// The host's reasons name numbers as its instructions write them, whatever the process locale.
TEST(PairConstruction, namesNumbersInItsReasonsWithADecimalPoint) {
    test::ProcessLocale german("de_DE");
    HostModel model(knownPart());
    InstructionExecutor executor(model);
    ASSERT_EQ(executor.run("PT P1,P2", 0), hoststatus::Ok);
    // 12.5 exceeds S1's radius of 10. The reason must still print a point, though the German
    // locale writes a decimal comma.
    EXPECT_EQ(executor.run("KK R,12.5,S1", 1), hoststatus::Impossible);
    EXPECT_NE(model.statusReason.find("no circle of radius 12.5."), std::string::npos)
        << model.statusReason;
}
