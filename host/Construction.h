#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "Feature.h"
#include "geometry/GeometryResult.h"

namespace quorbel {

// What a construction instruction builds: the type code of the new feature (from the feature
// type catalogue) and, for the fits through the internal buffer, how many inputs they need.
struct ConstructionKind {
    int16_t type = 0;
    bool fromBuffer = false;  // fits through the features gathered by "BM INTERNAL,"
    int minimumInputs = 0;    // fits only
};

// The construction an instruction mnemonic ("BS", "PT", "KK" ...) names, or nothing.
std::optional<ConstructionKind> constructionFor(std::string_view mnemonic);

// The best fit of the type through the inputs' positions (the centres of circles, spheres and
// ellipses, as the host's buffer holds them).
GeometryResult fitThrough(int16_t type, const std::vector<Feature>& inputs);

// The actual values (value column 0, by DA index) the host reports for a feature: polar
// radius and angle in the XY plane (0, 1), X, Y, Z (2 to 4), diameter and radius (5, 6), the
// cone angle of a cone or else the offset (7), a width (8), the form error as roundness (12,
// round features) and form (13), I, J, K (14 to 16), an ellipse's second diameter (17).
// Values that are not finite are reported as 0, never as NaN. Returns the rows the feature's
// geometry defines for its type; the others are 0.
std::bitset<18> fillActuals(const Feature& feature, double (&actuals)[18]);

}  // namespace quorbel
