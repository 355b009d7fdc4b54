#pragma once

#include <cstdint>

namespace quorbel {

// The host's feature type codes by name. Most kinds come as a group of three codes that differ
// only in their display names (inner, plain, outer; the width group lists outer before inner).
namespace ftype {
constexpr int16_t Undefined = 0;
constexpr int16_t Point = 1;
constexpr int16_t Plane = 2;
constexpr int16_t Line = 3;
constexpr int16_t CircleInner = 4, Circle = 5, CircleOuter = 6;
constexpr int16_t SphereInner = 7, Sphere = 8, SphereOuter = 9;
constexpr int16_t CylinderInner = 10, Cylinder = 11, CylinderOuter = 12;
constexpr int16_t ConeInner = 13, Cone = 14, ConeOuter = 15;
constexpr int16_t EllipseInner = 16, Ellipse = 17, EllipseOuter = 18;
constexpr int16_t Distance = 19;
constexpr int16_t Width = 20, WidthOuter = 21, WidthInner = 22;
constexpr int16_t RoundSlot = 23, RoundSlotInner = 24, RoundSlotOuter = 25;
constexpr int16_t RectangularSlot = 26, RectangularSlotInner = 27, RectangularSlotOuter = 28;
constexpr int16_t Rectangle = 29;
constexpr int16_t UnknownScan = 30;
constexpr int16_t Target = 32;
// Relations between features.
constexpr int16_t Angle = 5001;
constexpr int16_t Parallelism = 5002;
constexpr int16_t Perpendicularity = 5003;
constexpr int16_t Angularity = 5004;
constexpr int16_t TotalRunout = 5005;
constexpr int16_t CircularRunout = 5006;
constexpr int16_t Position = 5007;
constexpr int16_t Concentricity = 5008;

// True for the three codes of the group whose first code is `first`.
constexpr bool inGroup(int32_t type, int16_t first) {
    return type >= first && type <= first + 2;
}
constexpr bool isCircle(int32_t type) {
    return inGroup(type, CircleInner);
}
constexpr bool isSphere(int32_t type) {
    return inGroup(type, SphereInner);
}
constexpr bool isCylinder(int32_t type) {
    return inGroup(type, CylinderInner);
}
constexpr bool isCone(int32_t type) {
    return inGroup(type, ConeInner);
}
constexpr bool isEllipse(int32_t type) {
    return inGroup(type, EllipseInner);
}
constexpr bool isWidth(int32_t type) {
    return inGroup(type, Width);
}
constexpr bool isSlot(int32_t type) {
    return inGroup(type, RoundSlot) || inGroup(type, RectangularSlot);
}
}  // namespace ftype

}  // namespace quorbel
