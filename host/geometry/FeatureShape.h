#pragma once

#include <cstdint>

#include "select/FeatureTypeCodes.h"

namespace quorbel {

// How a construction sees a feature of a type code: the features that yield a point (points,
// circles, spheres, ellipses), a plane, or a line (lines and the features with an axis).
enum class Shape { PointLike, Plane, LineLike, Other };

Shape shapeOf(int16_t type);

using ftype::isCircle;
using ftype::isCone;
using ftype::isCylinder;
using ftype::isEllipse;
using ftype::isSphere;
using ftype::isWidth;

}  // namespace quorbel
