#include "Construction.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/BestFit.h"
#include "geometry/EigenVector.h"
#include "geometry/FeatureShape.h"

namespace quorbel {

namespace {

struct Entry {
    const char* mnemonic;
    ConstructionKind kind;
};

// Codes: 1 point, 2 plane, 3 line, 4 circle, 7 sphere, 10 cylinder, 13 cone, 16 ellipse,
// 20 width (the first code of each group).
const Entry Constructions[] = {
    {"BS", {7, true, 4}}, {"BI", {10, true, 5}}, {"BD", {16, true, 5}}, {"BK", {13, true, 6}},
    {"B3", {3, true, 2}}, {"BP", {2, true, 3}},  {"BC", {4, true, 3}},  {"PT", {1}},
    {"FI", {1}},          {"PL", {3}},           {"NL", {3}},           {"NP", {2}},
    {"PP", {2}},          {"KK", {4}},           {"WB", {20}},
};

bool isRound(int16_t type) {
    return isCircle(type) || isSphere(type) || isCylinder(type) || isCone(type) || isEllipse(type);
}

double degrees(double radians) {
    return radians * 180 / std::numbers::pi;
}

}  // namespace

std::optional<ConstructionKind> constructionFor(std::string_view mnemonic) {
    for (const Entry& e : Constructions)
        if (mnemonic == e.mnemonic)
            return e.kind;
    return std::nullopt;
}

GeometryResult fitThrough(int16_t type, const std::vector<Feature>& inputs) {
    PointSet points;
    for (const Feature& f : inputs) points.push_back(toEigen(f.geometry.position));
    switch (type) {
        case 3:
            return fitLine(points);
        case 2:
            return fitPlane(points);
        case 4:
            return fitCircle(points);
        case 7:
            return fitSphere(points);
        case 10:
            return fitCylinder(points);
        case 13:
            return fitCone(points);
        case 16:
            return fitEllipse(points);
        default:
            return GeometryResult::refusal("No fit builds this feature type.");
    }
}

std::bitset<18> fillActuals(const Feature& feature, double (&actuals)[18]) {
    const Geometry& g = feature.geometry;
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
    actuals[7] = isCone(feature.type) ? g.coneAngle : g.offset;
    if (isWidth(feature.type)) {
        actuals[8] = g.width;
        defined.set(8);
    }
    if (isRound(feature.type)) {
        actuals[12] = g.formError;
        defined.set(12);
    }
    actuals[13] = g.formError;
    if (isEllipse(feature.type)) {
        actuals[17] = g.diameter2;
        defined.set(17);
    }
    for (double& v : actuals)
        if (!std::isfinite(v))
            v = 0;
    return defined;
}

}  // namespace quorbel
