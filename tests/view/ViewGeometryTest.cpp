/*
 * Checks the view geometry layer by building cameras, feature glyphs, report tables and meshes
 * directly and asserting on their numbers. One group covers the camera: projection from fixed
 * angles, turning, panning, zooming and fitting. Glyph outlines are checked against the equations
 * their geometry implies, and picking is checked with the pointer at several pixel offsets.
 * Tolerance states are checked from deviations that a ReportTable computes. Depth-raster occlusion
 * is checked with a box that has an opening. The anonymous-namespace helpers build the cameras and
 * features every test starts from.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "DepthRaster.h"
#include "FeatureGlyph.h"
#include "FeaturePick.h"
#include "PartMesh.h"
#include "SamplePartSolid.h"
#include "ToleranceState.h"
#include "ViewCamera.h"
#include "geometry/EigenVector.h"

using namespace quorbel;
using Eigen::Vector3d;

namespace {

// With the default scale of 2, a point 10 mm right of the origin lands 20 px right of the viewport
// centre (100, 50).
ViewCamera cameraAt(double azimuth, double elevation, double scale = 2) {
    ViewCamera c;
    c.setViewport(200, 100);
    c.setOrientation(azimuth, elevation);
    c.zoom(scale, QPointF(100, 50));
    return c;
}

// thirdPosition starts equal to position so glyphs that read it get a defined point; the ellipse
// and cone cases overwrite it.
Feature feature(const char* name, int16_t type, Vector3 position, Vector3 direction = {0, 0, 1},
                double diameter = 0) {
    Feature f;
    f.name = name;
    f.type = type;
    f.geometry.position = position;
    f.geometry.thirdPosition = position;
    f.geometry.direction = direction;
    f.geometry.diameter = diameter;
    return f;
}

// Each axis is compared on its own, so a failure reports which screen coordinate drifted.
void expectNear(QPointF a, QPointF b, double tolerance = 1e-9) {
    EXPECT_NEAR(a.x(), b.x(), tolerance);
    EXPECT_NEAR(a.y(), b.y(), tolerance);
}

}  // namespace

// Screen y grows downward: from the front, (10, 0, 5) gives x = 100 + 2·10 = 120 and y = 50 − 2·5
// = 40.
TEST(ViewCameraTest, projectsKnownPointsFromTheFrontTheTopAndTheSide) {
    struct Case {
        double azimuth, elevation;
        Vector3d point;
        QPointF expected;
    };
    // 200 x 100 pixels at 2 pixels per mm about the origin: the centre is (100, 50).
    const Case cases[] = {
        {0, 0, {10, 0, 5}, {120, 40}},    // front: X right, Z up
        {0, 90, {10, 10, 0}, {120, 30}},  // top: X right, Y up
        {90, 0, {0, 10, 5}, {120, 40}},   // from the right: Y right, Z up
        {180, 0, {10, 0, 0}, {80, 50}},   // from the back: X to the left
    };
    // The trace labels each failure with its azimuth/elevation pair, since every case shares one
    // assertion.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.azimuth << "/" << c.elevation);
        expectNear(cameraAt(c.azimuth, c.elevation).project(c.point), c.expected);
    }
    // From the front, the part's front (lower Y) is nearer the viewer.
    const ViewCamera front = cameraAt(0, 0);
    // A larger depth means nearer the viewer here.
    EXPECT_GT(front.depth({0, -5, 0}), front.depth({0, 5, 0}));
}

TEST(ViewCameraTest, dragTurnsPanMovesAndZoomKeepsThePointUnderThePointer) {
    ViewCamera c = cameraAt(30, 20);
    // A drag of (dx, dy) changes azimuth by −dx and elevation by +dy, each times DegreesPerPixel.
    c.rotate(QPointF(10, -5));
    EXPECT_NEAR(c.azimuth(), 30 - 10 * ViewCamera::DegreesPerPixel, 1e-9);
    EXPECT_NEAR(c.elevation(), 20 - 5 * ViewCamera::DegreesPerPixel, 1e-9);
    // A drag this large would take elevation far past 90, so equality shows it is clamped rather
    // than wrapped.
    c.rotate(QPointF(0, 10000));  // the turntable stops looking straight down
    EXPECT_EQ(c.elevation(), 90);

    const Vector3d p(12, -7, 3);
    const QPointF before = c.project(p);
    // Panning shifts every projected point by exactly the drag vector, whatever the orientation.
    c.pan(QPointF(15, -4));
    expectNear(c.project(p), before + QPointF(15, -4));

    const QPointF pointer = c.project(p);
    const double scale = c.scale();
    // The point under the pointer must stay put while the scale triples.
    c.zoom(3, pointer);
    EXPECT_NEAR(c.scale(), 3 * scale, 1e-12);
    expectNear(c.project(p), pointer, 1e-9);
}

TEST(ViewCameraTest, fitHoldsTheSamplePartAndEveryShapeInsideTheMargin) {
    // The fitted set holds the solid's vertices plus every glyph vertex, so glyph outlines that
    // stick out of the part are also kept in view.
    std::vector<Vector3d> points = SamplePartSolid().vertices();
    Feature cylinder = feature("CYL", 10, {95, 20, 37.5}, {0, 0, 1}, 20);
    Feature width = feature("WID", 20, {60, 70, 27}, {1, 0, 0});
    width.geometry.width = 10;
    for (const Feature& f : {feature("P", 1, {-40, 0, 0}), feature("L", 3, {0, 90, 0}, {1, 0, 0}),
                             feature("S", 7, {60, 40, 22}, {0, 0, 1}, 30), cylinder, width}) {
        const std::vector<Vector3d> v = glyphFor(f).vertices();
        points.insert(points.end(), v.begin(), v.end());
    }
    // The orientations include one from below (elevation −60) and one straight down.
    for (const auto& [azimuth, elevation] : {std::pair{28.0, 32.0}, {-120.0, -60.0}, {0.0, 90.0}}) {
        // Starting at 0.01 px per mm leaves everything a speck, so the tightness check only passes
        // if fit sets the scale itself.
        ViewCamera c = cameraAt(azimuth, elevation, 0.01);
        c.setViewport(400, 300);
        // With a 10 px margin on a 400 by 300 viewport, the allowed box is x 10..390 and y
        // 10..290, spans of 380 and 280.
        c.fit(points, 10);
        double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
        for (const Vector3d& p : points) {
            const QPointF s = c.project(p);
            left = std::min(left, s.x());
            right = std::max(right, s.x());
            top = std::min(top, s.y());
            bottom = std::max(bottom, s.y());
        }
        EXPECT_GE(left, 10 - 1e-6);
        EXPECT_LE(right, 390 + 1e-6);
        EXPECT_GE(top, 10 - 1e-6);
        EXPECT_LE(bottom, 290 + 1e-6);
        // Tight on one side or the other: nothing is left small in the middle.
        EXPECT_TRUE(std::abs(right - left - 380) < 1e-6 || std::abs(bottom - top - 280) < 1e-6);
    }
}

TEST(FeatureGlyphTest, eachShapeLiesWhereItsGeometrySaysItDoes) {
    const Vector3d centre(10, 20, 30);
    const Vector3d axis = Vector3d(1, 2, 2).normalized();
    Feature ellipse = feature("E", 16, fromEigen(centre), fromEigen(axis), 24);
    ellipse.geometry.diameter2 = 14;
    Vector3d major, minor;
    // major and minor are derived from axis and serve as the in-plane axes in which the ellipse's
    // equation is written.
    orthonormalFrame(axis, major, minor);
    ellipse.geometry.thirdPosition = fromEigen(centre + major * 12);
    Feature cone = feature("K", 13, fromEigen(centre), fromEigen(axis));
    cone.geometry.coneAngle = 60;
    cone.geometry.thirdPosition = fromEigen(centre + axis * 10);
    Feature width = feature("W", 20, fromEigen(centre), {1, 0, 0});
    width.geometry.width = 10;
    // The 60-degree cone angle is read as a full angle, so the outline's radius grows by tan 30° ≈
    // 0.577 per mm along the axis.
    const double taper = std::tan(std::numbers::pi / 6);

    // Every outline point satisfies its shape's equation.
    auto radial = [&](const Vector3d& p) {
        // Distance from the axis line through centre: the offset minus its component along axis.
        return (p - centre - axis * (p - centre).dot(axis)).norm();
    };
    // Signed distance along axis from the plane through centre.
    auto along = [&](const Vector3d& p) { return (p - centre).dot(axis); };
    struct Case {
        Feature f;
        std::function<bool(const Vector3d&)> onShape;
    };
    const double e = 1e-9;
    const Case cases[] = {
        {feature("C", 4, fromEigen(centre), fromEigen(axis), 12),
         [&](const Vector3d& p) { return std::abs(along(p)) < e && std::abs(radial(p) - 6) < e; }},
        {feature("S", 7, fromEigen(centre), fromEigen(axis), 30),
         [&](const Vector3d& p) { return std::abs((p - centre).norm() - 15) < e; }},
        {feature("Y", 10, fromEigen(centre), fromEigen(axis), 20),
         [&](const Vector3d& p) {
             // Radius 10 from diameter 20; points may spread at most 6 mm either side of the
             // centre plane.
             return std::abs(radial(p) - 10) < e && std::abs(along(p)) <= 6 + e;
         }},
        {cone,
         [&](const Vector3d& p) {
             // Only the side of the cone toward positive axis is drawn; the −e allows the apex
             // itself.
             return std::abs(radial(p) - taper * along(p)) < e && along(p) > -e;
         }},
        {ellipse,
         [&](const Vector3d& p) {
             const double x = (p - centre).dot(major), y = (p - centre).dot(minor);
             // Semi-axes 12 and 7 come from diameters 24 and 14, hence 144 and 49.
             return std::abs(along(p)) < e && std::abs(x * x / 144 + y * y / 49 - 1) < 1e-9;
         }},
        {width,
         [&](const Vector3d& p) {
             // Half the width of 10 gives the ±5 bound on y, and the flanks stay in the centre's
             // horizontal plane.
             return std::abs(p.z() - centre.z()) < e && std::abs(p.y() - centre.y()) < 5 + e;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f.name);
        const FeatureGlyph g = glyphFor(c.f);
        // Without this, an empty glyph would pass because the point loop never runs.
        ASSERT_FALSE(g.lines.empty());
        for (const FeatureGlyph::Polyline& line : g.lines)
            for (const Vector3d& p : line) EXPECT_TRUE(c.onShape(p)) << p.transpose();
    }
    // The ellipse's major axis runs to the end of its major semi-axis.
    const FeatureGlyph g = glyphFor(ellipse);
    EXPECT_NEAR((g.lines.front().front() - centre).dot(major), 12, 1e-9);
    // The width's flanks lie across it, horizontally, a width apart.
    const FeatureGlyph w = glyphFor(width);
    EXPECT_NEAR(std::abs(w.lines[0][0].y() - w.lines[1][0].y()), 10, 1e-9);
}

TEST(FeaturePickTest, picksTheNearestFeatureOnScreenThenTheNearerToTheViewer) {
    const ViewCamera c = cameraAt(0, 0, 10);  // from the front, 10 px per mm
    const std::vector<FeatureGlyph> glyphs = {
        glyphFor(feature("BACK", 1, {0, 20, 0})),
        glyphFor(feature("FRONT", 1, {0, -20, 0})),  // in front of BACK on the screen
        glyphFor(feature("LINE", 3, {0, 0, 2}, {1, 0, 0})),
        glyphFor(feature("BALL", 7, {-30, 0, 0}, {0, 0, 1}, 10)),
    };
    auto pick = [&](Vector3d at, QPointF offset = {}) {
        // Within 8 px, pickFeature returns an index into glyphs or a negative value, which maps to
        // an empty name.
        const int i = pickFeature(glyphs, c, c.project(at) + offset, 8);
        return i < 0 ? std::string() : glyphs[i].name;
    };
    // BACK and FRONT project to the same pixel from the front, so the tie goes to FRONT, nearer at
    // Y = −20.
    EXPECT_EQ(pick({0, 0, 0}), "FRONT");
    EXPECT_EQ(pick({0, 0, 0}, QPointF(0, -20)), "LINE");  // on the line, 2 mm above
    EXPECT_EQ(pick({0, 0, 0}, QPointF(0, -12)), "LINE");  // 18 px from the points, 12 from it
    // At exactly the 8 px radius the point is still picked, while the line is 22 px away and out
    // of reach.
    EXPECT_EQ(pick({0, 0, 0}, QPointF(0, -8)), "FRONT");  // 8 px from the points, 22 from it
    // Inside the sphere, 18 px and more from its rings and its centre.
    EXPECT_EQ(pick({-30, 0, 0}, QPointF(20, -25)), "BALL");
    // The point projects 200 px below the centre, far beyond the radius from every glyph.
    EXPECT_EQ(pick({0, 0, -20}), "");  // nothing near
}

TEST(ToleranceStateTest, deviationsStandAgainstTheirTolerances) {
    using C = ReportTable::Column;
    struct Case {
        const char* what;
        int row;
        double actual, nominal, plus, minus;
        bool limits;
        ToleranceState expected;
    };
    // With limits set, plus and minus act as absolute upper and lower bounds, and nominal goes
    // unused.
    const Case cases[] = {
        {"no tolerance", 5, 12.3, 12, 0, 0, false, ToleranceState::None},
        {"well within", 5, 12.01, 12, 0.05, 0.05, false, ToleranceState::Within},
        {"near the plus limit", 5, 12.045, 12, 0.05, 0.05, false, ToleranceState::Near},
        {"below the minus", 5, 11.94, 12, 0.05, 0.05, false, ToleranceState::Out},
        {"one-sided, below", 5, 11.99, 12, 0.05, 0, false, ToleranceState::Out},
        {"form within", 12, 0.004, 0, 0.01, 0, false, ToleranceState::Within},
        {"form out", 12, 0.012, 0, 0.01, 0, false, ToleranceState::Out},
        {"limits, middle", 5, 12.0, 0, 12.05, 11.95, true, ToleranceState::Within},
        {"limits, near the lower", 5, 11.955, 0, 12.05, 11.95, true, ToleranceState::Near},
        {"limits, above", 5, 12.06, 0, 12.05, 11.95, true, ToleranceState::Out},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportTable r;
        r.at(c.row, C::Actual) = c.actual;
        r.at(c.row, C::Nominal) = c.nominal;
        r.at(c.row, C::Plus) = c.plus;
        r.at(c.row, C::Minus) = c.minus;
        // The state is read from the deviation stored in the table, so computeDeviation has to run
        // first.
        r.computeDeviation(c.row, c.limits);
        EXPECT_EQ(toleranceStateOf(r, c.limits), c.expected);
    }
    // The position zone: a centre 0.03 mm off needs a zone of 0.06 mm.
    ReportTable position;
    position.at(2, C::Actual) = 25.03;
    position.at(2, C::Nominal) = 25;
    position.at(ReportTable::PositionRow, C::Plus) = 0.05;
    position.computeDeviation(ReportTable::PositionRow, false);
    // The zone is twice the centre offset: 2 × 0.03 = 0.06 exceeds the 0.05 allowed, so the state
    // is Out.
    EXPECT_EQ(toleranceStateOf(position, false), ToleranceState::Out);
}

TEST(DepthRasterTest, theBodyHidesWhatLiesBehindItAndAnOpeningShowsItsFloor) {
    PartMesh block;
    block.addBox({0, 0, 0}, {40, 40, 10}, true);
    // The opening is centred at (20, 20) with both radii 5.
    block.openings.push_back({Opening::Kind::Ellipse, 20, 20, 5, 5});
    block.addQuad({15, 15, 4}, {25, 15, 4}, {25, 25, 4}, {15, 25, 4});  // the hole's floor
    ViewCamera above = cameraAt(0, 90, 4);
    above.setViewport(300, 300);
    // fit is called without a margin here, so only the points themselves bound the view.
    above.fit(block.vertices());
    DepthRaster raster;
    // Rendering at a factor of 2 doubles the 300 by 300 viewport into a 600 by 600 image.
    raster.render(block, above, Qt::gray, 2);
    EXPECT_EQ(raster.image().size(), QSize(600, 600));
    EXPECT_FALSE(raster.hides({10, 10, 10}, 0.1));   // on the top face
    EXPECT_TRUE(raster.hides({10, 10, 5}, 0.1));     // inside the block
    EXPECT_FALSE(raster.hides({20, 20, 4}, 0.1));    // on the floor, seen through the opening
    // The point (24, 24) is √32 ≈ 5.66 from the opening's centre, beyond its radius of 5, so solid
    // top covers it.
    EXPECT_TRUE(raster.hides({24, 24, 4}, 0.1));     // under the face beside the opening
    EXPECT_FALSE(raster.hides({-5, 10, -20}, 0.1));  // beside the block
}
