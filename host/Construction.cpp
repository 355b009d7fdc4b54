/*
 * Maps construction mnemonics to what they build, fits shapes through the positions of input
 * features, and turns a feature's geometry into the eighteen actual values the host reports by DA
 * index. constructionFor gives the type code and, for buffer fits, the minimum input count;
 * fitThrough takes such a type and dispatches to the matching fit; fillActuals reads a feature
 * back as report rows, with a mask of the rows its type defines.
 */
#include "Construction.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/BestFit.h"
#include "geometry/EigenVector.h"
#include "geometry/FeatureShape.h"

namespace quorbel {

namespace {

// One row of the mnemonic table: the instruction word and what it builds.
struct Entry {
    const char* mnemonic;
    ConstructionKind kind;
};

// The type code of what each construction builds (the first code of its group).
const Entry Constructions[] = {
    {"BS", {ftype::SphereInner, true, 4}},
    {"BI", {ftype::CylinderInner, true, 5}},
    {"BD", {ftype::EllipseInner, true, 5}},
    {"BK", {ftype::ConeInner, true, 6}},
    {"B3", {ftype::Line, true, 2}},
    {"BP", {ftype::Plane, true, 3}},
    {"BC", {ftype::CircleInner, true, 3}},
    {"PT", {ftype::Point}},
    {"FI", {ftype::Point}},
    {"PL", {ftype::Line}},
    {"NL", {ftype::Line}},
    {"NP", {ftype::Plane}},
    {"PP", {ftype::Plane}},
    {"KK", {ftype::CircleInner}},
    {"WB", {ftype::Width}},
};

// Round features get a roundness row (12) in fillActuals.
bool isRound(int16_t type) {
    return isCircle(type) || isSphere(type) || isCylinder(type) || isCone(type) || isEllipse(type);
}

double degrees(double radians) {
    return radians * 180 / std::numbers::pi;
}

}  // namespace

// Linear search with an exact, case-sensitive comparison: "bs" finds nothing.
std::optional<ConstructionKind> constructionFor(std::string_view mnemonic) {
    for (const Entry& e : Constructions)
        if (mnemonic == e.mnemonic)
            return e.kind;
    return std::nullopt;
}

GeometryResult fitThrough(int16_t type, const std::vector<Feature>& inputs) {
    // Only each input's position is used; direction, diameter and the other geometry are ignored.
    PointSet points;
    for (const Feature& f : inputs) points.push_back(toEigen(f.geometry.position));
    switch (type) {
        case ftype::Line:
            return fitLine(points);
        case ftype::Plane:
            return fitPlane(points);
        case ftype::CircleInner:
            return fitCircle(points);
        case ftype::SphereInner:
            return fitSphere(points);
        case ftype::CylinderInner:
            return fitCylinder(points);
        case ftype::ConeInner:
            return fitCone(points);
        case ftype::EllipseInner:
            return fitEllipse(points);
        // Types without a fit here, such as Point or Width, come back as a refusal rather than an
        // error.
        default:
            return GeometryResult::refusal("No fit builds this feature type.");
    }
}

std::bitset<18> fillActuals(const Feature& feature, double (&actuals)[18]) {
    const Geometry& g = feature.geometry;
    // Zeroing first keeps rows outside the returned mask at 0.
    std::fill(std::begin(actuals), std::end(actuals), 0.0);
    // Polar, X to Z, diameter, radius, angle or offset, form and direction.
    std::bitset<18> defined(0b1'1110'0000'1111'1111);
    actuals[0] = std::hypot(g.position[0], g.position[1]);
    // A centre on the Z axis has no polar angle; the last bits of a fit must not invent one.
    actuals[1] = actuals[0] < 1e-9 ? 0 : degrees(std::atan2(g.position[1], g.position[0]));
    for (int i = 0; i < 3; ++i) {
        actuals[2 + i] = g.position[i];    // X, Y, Z
        actuals[14 + i] = g.direction[i];  // I, J, K
    }
    actuals[5] = g.diameter;
    actuals[6] = g.diameter / 2;
    // A cone's row 7 is its full angle in degrees; every other type reports its offset there.
    actuals[7] = isCone(feature.type) ? g.coneAngle : g.offset;
    if (isWidth(feature.type)) {
        actuals[8] = g.width;
        defined.set(8);
    }
    if (isRound(feature.type)) {
        actuals[12] = g.formError;
        defined.set(12);
    }
    // Row 13 holds the form error for every type, round or not.
    actuals[13] = g.formError;
    if (isEllipse(feature.type)) {
        actuals[17] = g.diameter2;
        defined.set(17);
    }
    // Runs after the mask is built, so a row can be marked defined and still read 0 when its value
    // was infinite or NaN.
    for (double& v : actuals)
        if (!std::isfinite(v))
            v = 0;
    return defined;
}

}  // namespace quorbel
