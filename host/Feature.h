#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ReportTable.h"

namespace quorbel {

using Vector3 = std::array<double, 3>;

// The geometry the reference host keeps per feature: what its constructions compute, the report
// table's actual values and the feature library's answers are made from it.
struct Geometry {
    Vector3 position{0, 0, 0};
    Vector3 thirdPosition{0, 0, 0};  // the far end of a step cylinder
    Vector3 direction{0, 0, 1};
    double diameter = 0;
    double diameter2 = 0;
    double offset = 0;
    double coneAngle = 0;  // a cone's full angle, in degrees
    double width = 0;      // a width's distance
    double formError = 0;  // range of the fitted points' distances from the shape
};

// One feature of the host's feature list.
struct Feature {
    std::string name;
    int16_t type = 1;  // feature type code
    Geometry geometry;
    int sequenceNumber = 0;      // given by "SF "; 0 for a feature measured or configured
    std::string identification;  // from "ID " after the feature was stored
    std::string reportFormat;    // from "RP " after the feature was stored
    ReportTable report;          // its report data table, as the host last showed it
};

}  // namespace quorbel
