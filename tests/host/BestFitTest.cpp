// Accuracy of the host's best fits, checked the way CMM fitting software is verified: points
// of a shape with known parameters and probe noise, the recovered parameters within a stated
// tolerance of the truth, and degenerate sets refused.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "geometry/BestFit.h"
#include "geometry/EigenVector.h"
#include "geometry/Sampling.h"

using namespace quorbel;
using Eigen::Vector3d;

namespace {

constexpr double Pi = std::numbers::pi;
// Probe noise of the synthetic data (standard deviation, mm) and what the fits must recover
// with it: a few standard errors of the parameters for the point counts used below.
constexpr double Noise = 0.002;
// Errors are compared with EXPECT_LT, so an error exactly equal to a tolerance fails.
constexpr double PositionTolerance = 0.005;  // mm
constexpr double SizeTolerance = 0.005;      // mm, on diameters
constexpr double AngleTolerance = 0.05;      // degrees
// 8 × 0.002 gives 0.016 mm.
constexpr double FormTolerance = 8 * Noise;  // the range of the residuals: about 6 sigma

// With signless, a direction and its reverse count as the same, giving 0 degrees instead of 180,
// for shapes whose axis sign is arbitrary. The cosine is capped at 1 because rounding can push it
// just past 1, and acos would then return NaN.
double angleBetween(const Vector3& a, const Vector3d& b, bool signless = true) {
    const double c = toEigen(a).normalized().dot(b.normalized());
    return std::acos(std::min(1.0, signless ? std::abs(c) : c)) * 180 / Pi;
}

double distanceToLine(const Vector3d& p, const Vector3d& point, const Vector3d& direction) {
    const Vector3d d = direction.normalized();
    // Removes the component along the direction and keeps the perpendicular offset. For example, p
    // = (1, 1, 0) against a line through the origin along x leaves (0, 1, 0), a distance of 1.
    return ((p - point) - (p - point).dot(d) * d).norm();
}

// The truth of one case and the fitted geometry's distance from it in each kind of parameter.
struct Truth {
    // A case without a given kind of parameter leaves that error at 0, which passes every
    // tolerance.
    double positionError = 0, directionError = 0, sizeError = 0, angleError = 0;
};

struct FitCase {
    const char* name;
    std::function<PointSet(Sampler&)> points;
    std::function<GeometryResult(const PointSet&)> fit;
    std::function<Truth(const Geometry&)> compare;
};

const Vector3d Tilted = Vector3d(0.3, -0.2, 1).normalized();

std::vector<FitCase> fitCases() {
    return {
        {"line",
         [](Sampler& s) {
             return s.line({10, 20, 5}, {1, 2, 0.5}, 80, 40);
         },
         fitLine,
         [](const Geometry& g) {
             Truth t;
             // The fitted position may be any point of the line, so its distance from the true
             // line is measured, not its distance from (10, 20, 5).
             t.positionError = distanceToLine(toEigen(g.position), {10, 20, 5}, {1, 2, 0.5});
             // Signed, so a fitted line pointing the reverse way gives 180 degrees and fails.
             t.directionError = angleBetween(g.direction, {1, 2, 0.5}, false);
             return t;
         }},
        {"plane",
         [](Sampler& s) {
             return s.plane({50, -20, 12}, Tilted, 60, 60);
         },
         fitPlane,
         [](const Geometry& g) {
             Truth t;
             // Only the offset along the normal counts, because the fitted position may lie
             // anywhere in the plane.
             t.positionError = std::abs((toEigen(g.position) - Vector3d(50, -20, 12)).dot(Tilted));
             t.directionError = angleBetween(g.direction, Tilted);
             return t;
         }},
        {"circle, full",
         [](Sampler& s) {
             return s.circle({40, 10, -3}, Tilted, 12.5, 36);
         },
         fitCircle,
         [](const Geometry& g) {
             // The fields are, in order, position, direction, size and angle. The expected
             // diameter 25 is twice the 12.5 passed to the sampler.
             return Truth{(toEigen(g.position) - Vector3d(40, 10, -3)).norm(),
                          angleBetween(g.direction, Tilted), std::abs(g.diameter - 25), 0};
         }},
        {"circle, 120 degree arc",
         [](Sampler& s) {
             // A 120-degree arc, two thirds of a radian turn times π; the expected diameter 60 is
             // twice the 30 passed.
             return s.circle({-5, 7, 0}, {0, 0, 1}, 30, 40, 0.3, 2 * Pi / 3);
         },
         fitCircle,
         [](const Geometry& g) {
             return Truth{(toEigen(g.position) - Vector3d(-5, 7, 0)).norm(),
                          angleBetween(g.direction, {0, 0, 1}), std::abs(g.diameter - 60), 0};
         }},
        {"sphere, hemisphere",
         [](Sampler& s) {
             return s.sphere({100, 50, 20}, 25, {0, 0, 1}, Pi / 2, 60);
         },
         fitSphere,
         [](const Geometry& g) {
             // A sphere has no true axis, so direction only fails when it is more than 5 degrees
             // from +z. It is then set to 1.0, which is above the angle tolerance.
             return Truth{(toEigen(g.position) - Vector3d(100, 50, 20)).norm(),
                          angleBetween(g.direction, {0, 0, 1}, false) > 5 ? 1.0 : 0.0,
                          std::abs(g.diameter - 50), 0};
         }},
        {"cylinder, long",
         [](Sampler& s) {
             return s.cylinder({0, 0, 0}, Tilted, 8, -30, 30, 6, 12);
         },
         fitCylinder,
         [](const Geometry& g) {
             // The fitted position may lie anywhere on the axis, so its distance from the true
             // axis line is measured.
             return Truth{distanceToLine(toEigen(g.position), {0, 0, 0}, Tilted),
                          angleBetween(g.direction, Tilted), std::abs(g.diameter - 16), 0};
         }},
        {"cylinder, short and wide",
         [](Sampler& s) {
             return s.cylinder({20, 30, 0}, {0, 0, 1}, 40, -10, 0, 3, 16);
         },
         fitCylinder,
         [](const Geometry& g) {
             return Truth{distanceToLine(toEigen(g.position), {20, 30, 0}, {0, 0, 1}),
                          angleBetween(g.direction, {0, 0, 1}), std::abs(g.diameter - 80), 0};
         }},
        {"cone, 60 degrees",
         [](Sampler& s) {
             return s.cone({5, 5, 40}, {0, 0, -1}, Pi / 3, 10, 30, 5, 12);
         },
         fitCone,
         [](const Geometry& g) {
             // The expected diameter 2·20·tan(π/6) ≈ 23.09 is that of a 60-degree cone, with half
             // angle π/6, at distance 20 from the apex.
             return Truth{(toEigen(g.position) - Vector3d(5, 5, 40)).norm(),
                          angleBetween(g.direction, {0, 0, -1}, false),
                          std::abs(g.diameter - 2 * 20 * std::tan(Pi / 6)),
                          std::abs(g.coneAngle - 60)};
         }},
        {"cone, 20 degrees, tilted",
         [](Sampler& s) {
             return s.cone({0, 0, 0}, Tilted, Pi / 9, 20, 60, 5, 12);
         },
         fitCone,
         [](const Geometry& g) {
             // Dividing by 4 lets the apex be off by up to 4 × 0.005 = 0.02 mm.
             return Truth{(toEigen(g.position)).norm() / 4,  // the apex lies far from the points
                          angleBetween(g.direction, Tilted, false),
                          std::abs(g.diameter - 2 * 40 * std::tan(Pi / 18)),
                          std::abs(g.coneAngle - 20)};
         }},
        {"ellipse",
         [](Sampler& s) {
             return s.ellipse({30, -10, 5}, Tilted, {1, 1, 0}, 20, 12, 40);
         },
         fitEllipse,
         [](const Geometry& g) {
             // The worse of the two diameters counts; 40 and 24 are twice the 20 and 12 passed.
             return Truth{(toEigen(g.position) - Vector3d(30, -10, 5)).norm(),
                          angleBetween(g.direction, Tilted),
                          std::max(std::abs(g.diameter - 40), std::abs(g.diameter2 - 24)), 0};
         }},
    };
}

}  // namespace

TEST(BestFit, recoversKnownShapesFromNoisyPointsWithinTolerance) {
    for (const FitCase& c : fitCases()) {
        // Three seeds give three independent noisy point sets for each shape.
        for (uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            Sampler sampler(seed, Noise);
            GeometryResult r = c.fit(c.points(sampler));
            // A refused fit ends the whole test here, after printing its reason.
            ASSERT_TRUE(r.ok) << r.reason;
            const Truth t = c.compare(r.geometry);
            EXPECT_LT(t.positionError, PositionTolerance);
            EXPECT_LT(t.directionError, AngleTolerance);
            EXPECT_LT(t.sizeError, SizeTolerance);
            EXPECT_LT(t.angleError, AngleTolerance);
            // The form error sees the noise, and no more than the noise.
            EXPECT_GT(r.geometry.formError, Noise);
            EXPECT_LT(r.geometry.formError, FormTolerance);
        }
    }
}

TEST(BestFit, exactPointsGiveExactShapesAndNoFormError) {
    for (const FitCase& c : fitCases()) {
        SCOPED_TRACE(c.name);
        // A noise of 0 puts every point exactly on the shape, so only rounding remains, hence the
        // 1e-6 bounds.
        Sampler exact(7, 0);
        GeometryResult r = c.fit(c.points(exact));
        ASSERT_TRUE(r.ok) << r.reason;
        const Truth t = c.compare(r.geometry);
        EXPECT_LT(t.positionError, 1e-6);
        EXPECT_LT(t.directionError, 1e-6);
        EXPECT_LT(t.sizeError, 1e-6);
        EXPECT_LT(t.angleError, 1e-6);
        EXPECT_LT(r.geometry.formError, 1e-6);
    }
}

// With the fewest points a shape is (nearly) determined: the fit passes through them all. A
// cylinder through five or six points is not unique, so only its fit through them is checked.
TEST(BestFit, fitsTheFewestPointsEachShapeAccepts) {
    Sampler exact(3, 0);
    struct Case {
        const char* name;
        PointSet points;
        std::function<GeometryResult(const PointSet&)> fit;
        double diameter;
    } cases[] = {
        {"line", exact.line({0, 0, 0}, {1, 0, 0}, 10, 2), fitLine, 0},
        {"plane", {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, fitPlane, 0},
        {"circle", exact.circle({1, 2, 3}, {0, 0, 1}, 5, 3), fitCircle, 10},
        {"sphere", {{10, 0, 0}, {0, 10, 0}, {-10, 0, 0}, {0, 0, 10}}, fitSphere, 20},
        {"cylinder", exact.cylinder({0, 0, 0}, {0, 0, 1}, 6, 0, 10, 2, 3), fitCylinder, -1},
        {"ellipse", exact.ellipse({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 9, 4, 5), fitEllipse, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GeometryResult r = c.fit(c.points);
        ASSERT_TRUE(r.ok) << r.reason;
        EXPECT_LT(r.geometry.formError, 1e-6);
        // A negative diameter marks the cylinder case, whose diameter is not checked.
        if (c.diameter >= 0)
            EXPECT_NEAR(r.geometry.diameter, c.diameter, 1e-6);
    }
}

TEST(BestFit, refusesDegeneratePointSetsWithTheReason) {
    // Six points, so the refusal these cases expect is "one line" and not the point count.
    const PointSet collinear{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}};
    const PointSet samePoint(6, Vector3d(1, 2, 3));
    Sampler exact(4, 0);
    // Eight coplanar points on one circle. The sphere and cone fits must reject them as one plane,
    // and their first five or four points also serve as too-small sets.
    const PointSet flatCircle = exact.circle({0, 0, 0}, {0, 0, 1}, 10, 8);
    // Exact points of a cylinder, which the cone fit must refuse with a reason that names the
    // cylinder.
    const PointSet onCylinder = exact.cylinder({0, 0, 0}, {0, 0, 1}, 5, 0, 20, 3, 6);
    struct Case {
        const char* name;
        std::function<GeometryResult(const PointSet&)> fit;
        PointSet points;
        const char* reason;
    } cases[] = {
        {"line, one point", fitLine, {{1, 1, 1}}, "at least 2"},
        {"line, points in one place", fitLine, samePoint, "one place"},
        {"plane, two points", fitPlane, {{0, 0, 0}, {1, 0, 0}}, "at least 3"},
        {"plane, collinear points", fitPlane, collinear, "one line"},
        {"circle, collinear points", fitCircle, collinear, "one line"},
        {"sphere, three points", fitSphere, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, "at least 4"},
        {"sphere, points of one circle", fitSphere, flatCircle, "one plane"},
        {"cylinder, collinear points", fitCylinder, collinear, "one line"},
        {"cone, five points", fitCone, PointSet(flatCircle.begin(), flatCircle.begin() + 5),
         "at least 6"},
        {"cone, points of one circle", fitCone, flatCircle, "one plane"},
        {"cone, points of a cylinder", fitCone, onCylinder, "cylinder"},
        {"ellipse, four points", fitEllipse, PointSet(flatCircle.begin(), flatCircle.begin() + 4),
         "at least 5"},
        {"ellipse, collinear points", fitEllipse, collinear, "one line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GeometryResult r = c.fit(c.points);
        EXPECT_FALSE(r.ok);
        // Only a fragment of the reason is required, so the wording around it may change.
        EXPECT_NE(r.reason.find(c.reason), std::string::npos) << r.reason;
    }
}

TEST(BestFit, sameSeedGivesTheSamePointsAndOtherSeedsOthers) {
    // a and b share a seed and c differs. Each makes the same single call, so their sequences
    // compare from the start.
    Sampler a(42, 0.01), b(42, 0.01), c(43, 0.01);
    const PointSet pa = a.sphere({0, 0, 0}, 10, {0, 0, 1}, 1, 8);
    EXPECT_EQ(pa, b.sphere({0, 0, 0}, 10, {0, 0, 1}, 1, 8));
    EXPECT_NE(pa, c.sphere({0, 0, 0}, 10, {0, 0, 1}, 1, 8));
}
