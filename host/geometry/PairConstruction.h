#pragma once

#include <string_view>

#include "GeometryResult.h"

namespace quorbel {

// The constructions from two existing features, chosen by the instruction and the shapes of
// the two (points, planes, lines; see FeatureShape):
//   "PT"  point: midpoint of two points, intersection of two lines (the middle of their
//         shortest connection when they miss) or of a line and a plane, projection of a point
//         onto a line or a plane
//   "FI"  point: of the two intersections of two circles, or of a circle or cylinder and a
//         line, the one furthest along the signed axis ("+X", "-Z" ...)
//   "PL"  line: projection of a line onto a plane, intersection of two planes, line through a
//         point parallel to a line
//   "NL"  line: through a point normal to a line or to a plane, shortest line between two lines
//   "NP"  plane: mid-plane of two points or of two lines, through a point normal to a line,
//         through a line normal to a plane
//   "PP"  plane: mid-plane of two planes, through a point and a line, through a point parallel
//         to a plane, through a line parallel to a second line
//   "WB"  width: between a line and a point, between two lines
// A pair of shapes the instruction does not combine, or inputs in a position that admits no
// such feature, give a refusal with the reason.
GeometryResult constructFromPair(std::string_view mnemonic, const Feature& a, const Feature& b,
                                 std::string_view axis = {});

// "KK": a circle on a cone or a sphere. how is "R" (at a radius), "O" (at a distance from the
// apex or centre), "X", "Y" or "Z" (where that coordinate equals the value); for "I" the
// plane gives the section instead of the value. A sphere has no direction of its own: "R"
// and "O" take its circles about sphereAxis (the working plane's normal), on the side it
// points to; a cone's circles lie about the cone's axis.
GeometryResult circleOn(std::string_view how, double value, const Feature* plane,
                        const Feature& body, const Vector3& sphereAxis = {0, 0, 1});

}  // namespace quorbel
