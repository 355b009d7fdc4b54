#pragma once

#include <cstdint>

namespace quorbel {

// How a construction sees a feature of a type code: the features that yield a point (points,
// circles, spheres, ellipses), a plane, or a line (lines and the features with an axis).
enum class Shape { PointLike, Plane, LineLike, Other };

Shape shapeOf(int16_t type);

inline bool isCircle(int16_t type) {
    return type >= 4 && type <= 6;
}
inline bool isSphere(int16_t type) {
    return type >= 7 && type <= 9;
}
inline bool isCylinder(int16_t type) {
    return type >= 10 && type <= 12;
}
inline bool isCone(int16_t type) {
    return type >= 13 && type <= 15;
}
inline bool isEllipse(int16_t type) {
    return type >= 16 && type <= 18;
}
inline bool isWidth(int16_t type) {
    return type >= 20 && type <= 22;
}

}  // namespace quorbel
