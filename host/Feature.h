#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quorbel {

using Vector3 = std::array<double, 3>;

// The little geometry the reference host keeps per feature: enough to fill the report table's
// actual values and the feature library's answers, not a measuring model.
struct Geometry {
    Vector3 position{0, 0, 0};
    Vector3 thirdPosition{0, 0, 0};  // the far end of a step cylinder
    Vector3 direction{0, 0, 1};
    double diameter = 0;
    double diameter2 = 0;
    double offset = 0;
};

// One feature of the host's feature list.
struct Feature {
    std::string name;
    int16_t type = 1;  // feature type code
    Geometry geometry;
    std::string identification;  // from "ID " after the feature was stored
    std::string reportFormat;    // from "RP " after the feature was stored
};

}  // namespace quorbel
