/*
 * Builds a new feature from two features, or a circle on a sphere or cone. constructFromPair
 * dispatches on a two-letter mnemonic. circleOn dispatches on how the circle is specified. Each
 * input is read by shapeOf as point-like, line-like or plane. Its position and direction become
 * the local Line and Plane values. Degenerate configurations, judged with ParallelSine and
 * Coincident, return refusals with a message. Results are built by pointAt, lineAlong and
 * planeThrough. Argument order matters: each construction accepts only certain shape pairs in a
 * given order.
 */
#include "PairConstruction.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "EigenVector.h"
#include "FeatureShape.h"
#include "PointCloud.h"
#include "automation/HostNumber.h"

namespace quorbel {

namespace {

using Eigen::Vector3d;

// Directions closer than this (the sine of the angle between them) count as parallel, and
// distances shorter than this as none: far below what a CMM resolves.
constexpr double ParallelSine = 1e-9;
// Applied to lengths: the gaps between points, and between feet and the points they come from.
constexpr double Coincident = 1e-9;
// A width needs its two lines this close to parallel (one degree).
const double WidthParallelSine = std::sin(std::numbers::pi / 180);
// A plane within half a degree of normal to a cone's axis cuts it in a circle.
const double CircleSectionSine = std::sin(std::numbers::pi / 360);

struct Line {
    Vector3d point, direction;
};
struct Plane {
    Vector3d point, normal;
};

Vector3d position(const Feature& f) {
    return toEigen(f.geometry.position);
}
// A zero direction falls back to +Z, so the normalising steps that follow never divide by zero.
Vector3d unit(const Vector3& v) {
    Vector3d d = toEigen(v);
    return d.norm() > 0 ? Vector3d(d.normalized()) : Vector3d::UnitZ();
}
Line lineOf(const Feature& f) {
    return {position(f), unit(f.geometry.direction)};
}
Plane planeOf(const Feature& f) {
    return {position(f), unit(f.geometry.direction)};
}

// Both position and thirdPosition hold the point.
Geometry pointAt(const Vector3d& p) {
    Geometry g;
    g.position = fromEigen(p);
    g.thirdPosition = g.position;
    return g;
}
// Planes are built through this too, so for them direction holds the normal; d must be nonzero.
Geometry lineAlong(const Vector3d& p, const Vector3d& d) {
    Geometry g = pointAt(p);
    g.direction = fromEigen(d.normalized());
    return g;
}

// For unit vectors the cross product's norm is the sine of the angle between them.
bool parallel(const Vector3d& a, const Vector3d& b) {
    return a.cross(b).norm() < ParallelSine;
}

// Both feet rely on the direction and the normal being unit vectors, as unit makes them.
Vector3d footOnLine(const Vector3d& p, const Line& l) {
    return l.point + (p - l.point).dot(l.direction) * l.direction;
}
Vector3d footOnPlane(const Vector3d& p, const Plane& pl) {
    return p - (p - pl.point).dot(pl.normal) * pl.normal;
}

// The closest points of two non-parallel lines, first on a, then on b.
std::pair<Vector3d, Vector3d> closestPoints(const Line& a, const Line& b) {
    // Minimises |w + s a - t b|; the denominator is the squared sine of the angle and is zero for
    // parallel lines, so callers test parallel first. Example: a along x through the origin and b
    // along y through (0, 0, 1) give w = (0, 0, -1), c = d = e = 0, so s = t = 0 and the points
    // are (0, 0, 0) and (0, 0, 1).
    const Vector3d w = a.point - b.point;
    const double c = a.direction.dot(b.direction);
    const double d = a.direction.dot(w), e = b.direction.dot(w);
    const double denominator = 1 - c * c;
    const double s = (c * e - d) / denominator, t = (e - c * d) / denominator;
    return {a.point + s * a.direction, b.point + t * b.direction};
}

GeometryResult refuse(std::string why) {
    return GeometryResult::refusal(std::move(why));
}
std::string both(const Feature& a, const Feature& b) {
    return a.name + " and " + b.name;
}

GeometryResult point(const Feature& a, const Feature& b) {
    const Shape sa = shapeOf(a.type), sb = shapeOf(b.type);
    // Two point-like features give their midpoint.
    if (sa == Shape::PointLike && sb == Shape::PointLike)
        return GeometryResult::success(pointAt((position(a) + position(b)) / 2));
    if (sa == Shape::LineLike && sb == Shape::LineLike) {
        const Line la = lineOf(a), lb = lineOf(b);
        if (parallel(la.direction, lb.direction))
            return refuse("The lines " + both(a, b) + " are parallel: they do not intersect.");
        auto [pa, pb] = closestPoints(la, lb);
        // Skew lines give the midpoint of their common perpendicular; lines that meet give the
        // crossing itself.
        return GeometryResult::success(pointAt((pa + pb) / 2));
    }
    if (sa == Shape::LineLike && sb == Shape::Plane) {
        const Line l = lineOf(a);
        const Plane pl = planeOf(b);
        const double along = l.direction.dot(pl.normal);
        if (std::abs(along) < ParallelSine)
            return refuse("The line " + a.name + " is parallel to the plane " + b.name +
                          ": they do not intersect.");
        return GeometryResult::success(
            pointAt(l.point + (pl.point - l.point).dot(pl.normal) / along * l.direction));
    }
    if (sa == Shape::PointLike && sb == Shape::LineLike)
        return GeometryResult::success(pointAt(footOnLine(position(a), lineOf(b))));
    if (sa == Shape::PointLike && sb == Shape::Plane)
        return GeometryResult::success(pointAt(footOnPlane(position(a), planeOf(b))));
    // Pairs in any other order, such as a plane before a line, are refused.
    return refuse("No point can be constructed from " + both(a, b) + ".");
}

// "+X" ... "-Z": the unit vector to compare the candidates along.
std::optional<Vector3d> signedAxis(std::string_view axis) {
    // Accepts exactly a sign followed by X, Y or Z, and nothing longer.
    if (axis.size() != 2 || (axis[0] != '+' && axis[0] != '-'))
        return std::nullopt;
    const std::string letters = "XYZ";
    const size_t i = letters.find(axis[1]);
    if (i == std::string::npos)
        return std::nullopt;
    Vector3d v = Vector3d::Unit(Eigen::Index(i));
    return axis[0] == '-' ? Vector3d(-v) : v;
}

GeometryResult furthest(const std::vector<Vector3d>& candidates, const Vector3d& axis) {
    // Callers always pass two candidates; on a tie the earlier one is kept.
    const Vector3d* best = &candidates.front();
    for (const Vector3d& c : candidates)
        if (c.dot(axis) > best->dot(axis))
            best = &c;
    return GeometryResult::success(pointAt(*best));
}

GeometryResult circlesMeet(const Feature& a, const Feature& b, const Vector3d& axis) {
    const Plane pa = planeOf(a);
    // The centre of b is projected into the plane of a, and the normal of a serves for both
    // circles.
    const Vector3d c1 = pa.point, c2 = footOnPlane(position(b), pa);
    const double r1 = a.geometry.diameter / 2, r2 = b.geometry.diameter / 2;
    const double d = (c2 - c1).norm();
    if (d < Coincident)
        return refuse("The circles " + both(a, b) + " are concentric: they do not intersect.");
    // The circles are too far apart, or one lies inside the other; tangent circles pass with
    // across = 0.
    if (d > r1 + r2 || d < std::abs(r1 - r2))
        return refuse("The circles " + both(a, b) + " do not meet.");
    const Vector3d u = (c2 - c1) / d, v = pa.normal.cross(u);
    // along is the distance from c1 to the common chord. With r1 = r2 = 5 and d = 6, along = 3 and
    // across = 4.
    const double along = (r1 * r1 - r2 * r2 + d * d) / (2 * d);
    // Clamping absorbs a small negative from rounding at tangency.
    const double across = std::sqrt(std::max(0.0, r1 * r1 - along * along));
    return furthest({c1 + along * u + across * v, c1 + along * u - across * v}, axis);
}

// A circle counts as the cylinder it lies on, so that a line in its plane meets it twice.
GeometryResult roundMeetsLine(const Feature& round, const Feature& line, const Vector3d& axis) {
    const Line ax = lineOf(round), l = lineOf(line);
    const double r = round.geometry.diameter / 2;
    const Vector3d v = l.point - ax.point;
    const Vector3d vPerp = v - v.dot(ax.direction) * ax.direction;
    const Vector3d dPerp = l.direction - l.direction.dot(ax.direction) * ax.direction;
    // Solves |vPerp + t dPerp|^2 = r^2 for the line parameter t, the points at distance r from the
    // axis.
    const double qa = dPerp.squaredNorm(), qb = 2 * vPerp.dot(dPerp),
                 qc = vPerp.squaredNorm() - r * r;
    // qa is the squared sine of the angle between the line and the axis, so the threshold is
    // squared too.
    if (qa < ParallelSine * ParallelSine)
        return refuse("The line " + line.name + " runs along the axis of " + round.name +
                      ": they do not intersect.");
    const double discriminant = qb * qb - 4 * qa * qc;
    if (discriminant < 0)
        return refuse("The line " + line.name + " misses " + round.name + ".");
    const double root = std::sqrt(discriminant);
    // A tangent line gives the same point twice.
    return furthest({l.point + (-qb + root) / (2 * qa) * l.direction,
                     l.point + (-qb - root) / (2 * qa) * l.direction},
                    axis);
}

GeometryResult intersection(const Feature& a, const Feature& b, std::string_view axisText) {
    std::optional<Vector3d> axis = signedAxis(axisText);
    if (!axis)
        return refuse("\"" + std::string(axisText) + "\" is no signed axis (+X, -Y, ...).");
    // Two circles are tried first, then a circle or cylinder against any line-like second feature.
    if (isCircle(a.type) && isCircle(b.type))
        return circlesMeet(a, b, *axis);
    const bool lineB = b.type == ftype::Line || shapeOf(b.type) == Shape::LineLike;
    if ((isCircle(a.type) || isCylinder(a.type)) && lineB)
        return roundMeetsLine(a, b, *axis);
    return refuse("No intersection point can be constructed from " + both(a, b) + ".");
}

GeometryResult lineP(const Feature& a, const Feature& b) {
    const Shape sa = shapeOf(a.type), sb = shapeOf(b.type);
    if (sa == Shape::LineLike && sb == Shape::Plane) {
        const Line l = lineOf(a);
        const Plane pl = planeOf(b);
        // The line's direction with its normal component removed, which is its projection into the
        // plane.
        const Vector3d d = l.direction - l.direction.dot(pl.normal) * pl.normal;
        if (d.norm() < ParallelSine)
            return refuse("The line " + a.name + " is normal to the plane " + b.name +
                          ": its projection is a point.");
        return GeometryResult::success(lineAlong(footOnPlane(l.point, pl), d));
    }
    if (sa == Shape::Plane && sb == Shape::Plane) {
        const Plane p1 = planeOf(a), p2 = planeOf(b);
        const Vector3d d = p1.normal.cross(p2.normal);
        if (d.norm() < ParallelSine)
            return refuse("The planes " + both(a, b) + " are parallel: they do not intersect.");
        Eigen::Matrix3d m;
        // The third row picks, along the intersection line, the point level with the midpoint of
        // the two plane points; the three rows are independent because d is nonzero.
        m << p1.normal.transpose(), p2.normal.transpose(), d.normalized().transpose();
        const Vector3d rhs(p1.normal.dot(p1.point), p2.normal.dot(p2.point),
                           d.normalized().dot((p1.point + p2.point) / 2));
        return GeometryResult::success(lineAlong(m.colPivHouseholderQr().solve(rhs), d));
    }
    if (sa == Shape::PointLike && sb == Shape::LineLike)
        return GeometryResult::success(lineAlong(position(a), lineOf(b).direction));
    return refuse("No line can be constructed with \"PL\" from " + both(a, b) + ".");
}

GeometryResult lineN(const Feature& a, const Feature& b) {
    const Shape sa = shapeOf(a.type), sb = shapeOf(b.type);
    if (sa == Shape::PointLike && sb == Shape::LineLike) {
        const Vector3d p = position(a), foot = footOnLine(p, lineOf(b));
        if ((foot - p).norm() < Coincident)
            return refuse("The point " + a.name + " lies on the line " + b.name +
                          ": the normal through it is not defined.");
        return GeometryResult::success(lineAlong(p, foot - p));
    }
    if (sa == Shape::PointLike && sb == Shape::Plane)
        return GeometryResult::success(lineAlong(position(a), planeOf(b).normal));
    if (sa == Shape::LineLike && sb == Shape::LineLike) {
        const Line la = lineOf(a), lb = lineOf(b);
        if (parallel(la.direction, lb.direction))
            return refuse("The lines " + both(a, b) +
                          " are parallel: their shortest connection is not unique.");
        auto [pa, pb] = closestPoints(la, lb);
        // Lines that meet have a connection of zero length, so their common normal gives the
        // direction instead.
        const Vector3d d =
            (pb - pa).norm() > Coincident ? Vector3d(pb - pa) : la.direction.cross(lb.direction);
        Geometry g = lineAlong(pa, d);
        // thirdPosition holds the foot on b, while position is the foot on a.
        g.thirdPosition = fromEigen(pb);
        return GeometryResult::success(g);
    }
    return refuse("No line can be constructed with \"NL\" from " + both(a, b) + ".");
}

Geometry planeThrough(const Vector3d& p, const Vector3d& normal) {
    // The normal is normalised and passed through canonicalDirection before it becomes the plane's
    // direction.
    return lineAlong(p, canonicalDirection(normal.normalized()));
}

GeometryResult midPlaneOfLines(const Feature& a, const Feature& b) {
    Line la = lineOf(a), lb = lineOf(b);
    // Aligning the directions makes la - lb the normal of the bisecting plane.
    if (la.direction.dot(lb.direction) < 0)
        lb.direction = -lb.direction;
    if (parallel(la.direction, lb.direction)) {
        // For parallel lines the mid-plane is normal to the gap between them and passes through
        // the gap's middle.
        const Vector3d gap = footOnLine(la.point, lb) - la.point;
        if (gap.norm() < Coincident)
            return refuse("The lines " + both(a, b) + " coincide: they have no mid-plane.");
        return GeometryResult::success(planeThrough(la.point + gap / 2, gap));
    }
    auto [pa, pb] = closestPoints(la, lb);
    // Skew lines give the plane through the middle of their common perpendicular, parallel to
    // both. Lines that meet give the plane that contains the bisector la + lb and the normal of
    // their plane.
    const Vector3d normal = (pb - pa).norm() > Coincident
                                ? Vector3d(la.direction.cross(lb.direction))
                                : Vector3d(la.direction - lb.direction);  // the bisecting plane
    return GeometryResult::success(planeThrough((pa + pb) / 2, normal));
}

GeometryResult planeN(const Feature& a, const Feature& b) {
    const Shape sa = shapeOf(a.type), sb = shapeOf(b.type);
    if (sa == Shape::PointLike && sb == Shape::PointLike) {
        const Vector3d p = position(a), q = position(b);
        if ((q - p).norm() < Coincident)
            return refuse("The points " + both(a, b) + " coincide: they have no mid-plane.");
        // The perpendicular bisector plane of the two points.
        return GeometryResult::success(planeThrough((p + q) / 2, q - p));
    }
    if (sa == Shape::LineLike && sb == Shape::LineLike)
        return midPlaneOfLines(a, b);
    if (sa == Shape::PointLike && sb == Shape::LineLike)
        return GeometryResult::success(planeThrough(position(a), lineOf(b).direction));
    if (sa == Shape::LineLike && sb == Shape::Plane) {
        const Line l = lineOf(a);
        // The plane contains the line and the plane's normal, so it stands normal to plane b.
        const Vector3d normal = l.direction.cross(planeOf(b).normal);
        if (normal.norm() < ParallelSine)
            return refuse("The line " + a.name + " is normal to the plane " + b.name +
                          ": every plane through it is normal to the plane.");
        return GeometryResult::success(planeThrough(l.point, normal));
    }
    return refuse("No plane can be constructed with \"NP\" from " + both(a, b) + ".");
}

GeometryResult planeP(const Feature& a, const Feature& b) {
    const Shape sa = shapeOf(a.type), sb = shapeOf(b.type);
    if (sa == Shape::Plane && sb == Shape::Plane) {
        Plane p1 = planeOf(a), p2 = planeOf(b);
        // Once the normals agree in sign, |n1 + n2| is at least sqrt(2), so the sum never cancels.
        if (p1.normal.dot(p2.normal) < 0)
            p2.normal = -p2.normal;
        // Points with opposite signed distances from the two planes: (n1 + n2).x = c1 + c2.
        const Vector3d sum = p1.normal + p2.normal;
        const Vector3d normal = sum.normalized();
        // Parallel planes n·x = 0 and n·x = 10 give sum = 2n and offset = 10 / 2 = 5, the plane
        // midway between them.
        const double offset = (p1.normal.dot(p1.point) + p2.normal.dot(p2.point)) / sum.norm();
        const Vector3d middle = (p1.point + p2.point) / 2;
        return GeometryResult::success(
            planeThrough(middle - (middle.dot(normal) - offset) * normal, normal));
    }
    if (sa == Shape::PointLike && sb == Shape::LineLike) {
        const Line l = lineOf(b);
        // The plane contains the line and the point.
        const Vector3d normal = l.direction.cross(position(a) - l.point);
        if (normal.norm() < Coincident)
            return refuse("The point " + a.name + " lies on the line " + b.name +
                          ": many planes pass through both.");
        return GeometryResult::success(planeThrough(position(a), normal));
    }
    if (sa == Shape::PointLike && sb == Shape::Plane)
        return GeometryResult::success(planeThrough(position(a), planeOf(b).normal));
    if (sa == Shape::LineLike && sb == Shape::LineLike) {
        const Line la = lineOf(a), lb = lineOf(b);
        if (parallel(la.direction, lb.direction))
            return refuse("The lines " + both(a, b) +
                          " are parallel: the plane through one parallel to the other is not "
                          "unique.");
        // The plane contains line a and runs parallel to line b.
        return GeometryResult::success(planeThrough(la.point, la.direction.cross(lb.direction)));
    }
    return refuse("No plane can be constructed with \"PP\" from " + both(a, b) + ".");
}

GeometryResult width(const Feature& a, const Feature& b) {
    const Shape sa = shapeOf(a.type), sb = shapeOf(b.type);
    // Only a line-like first feature with a point-like or line-like second one has a width.
    if (sa != Shape::LineLike || (sb != Shape::PointLike && sb != Shape::LineLike))
        return refuse("No width can be constructed from " + both(a, b) + ".");
    const Line la = lineOf(a);
    // For a point, the width runs from the point to its foot on line a, along a.
    Vector3d from = position(b), to = footOnLine(from, la);
    Vector3d direction = la.direction;
    if (sb == Shape::LineLike) {
        Line lb = lineOf(b);
        if (la.direction.cross(lb.direction).norm() > WidthParallelSine)
            return refuse("The lines " + both(a, b) + " are not parallel: they have no width.");
        // Symmetric in the two lines: from the middle of the two base points to each line.
        const Vector3d middle = (la.point + lb.point) / 2;
        from = footOnLine(middle, lb);
        to = footOnLine(middle, la);
        if (lb.direction.dot(la.direction) < 0)
            lb.direction = -lb.direction;
        direction = (la.direction + lb.direction).normalized();
    }
    // The width line lies midway between the two feet. Lines along x at y = 0 and y = 4 give width
    // 4 and lie at y = 2.
    Geometry g = lineAlong((from + to) / 2, direction);
    g.width = (to - from).norm();
    return GeometryResult::success(g);
}

// The circle where a plane cuts a sphere.
GeometryResult sphereSection(const Feature& sphere, const Plane& plane, const std::string& what) {
    const Vector3d c = position(sphere);
    const double r = sphere.geometry.diameter / 2;
    // The signed distance of the sphere's centre from the plane.
    const double distance = (c - plane.point).dot(plane.normal);
    if (std::abs(distance) > r)
        return refuse(what + " misses the sphere " + sphere.name + ".");
    Geometry g = lineAlong(c - distance * plane.normal, plane.normal);
    // For r = 5 and a centre 3 from the plane, the diameter is 2·sqrt(25 - 9) = 8.
    g.diameter = 2 * std::sqrt(r * r - distance * distance);
    return GeometryResult::success(g);
}

struct Cone {
    Vector3d apex, axis;
    double taper;  // radius per unit of height
};
Cone coneOf(const Feature& f) {
    // coneAngle is the full angle in degrees, so the taper is the tangent of half of it: 90° gives
    // a taper of 1.
    return {position(f), unit(f.geometry.direction),
            std::tan(f.geometry.coneAngle / 2 * std::numbers::pi / 180)};
}

GeometryResult coneCircleAt(const Feature& cone, double height) {
    const Cone c = coneOf(cone);
    // A zero, negative, NaN or infinite taper (a 180° angle) is refused.
    if (!(c.taper > 0) || !std::isfinite(c.taper))
        return refuse("The cone " + cone.name + " has no cone angle.");
    // The height is measured from the apex along the axis into the cone.
    if (!(height > 0))
        return refuse("The circle would lie at or behind the apex of the cone " + cone.name + ".");
    Geometry g = lineAlong(c.apex + height * c.axis, c.axis);
    // Height 10 at taper 1 gives a diameter of 20.
    g.diameter = 2 * height * c.taper;
    return GeometryResult::success(g);
}

GeometryResult coneSection(const Feature& cone, const Plane& plane, const std::string& what) {
    const Cone c = coneOf(cone);
    if (c.axis.cross(plane.normal).norm() > CircleSectionSine)
        return refuse(what + " is not normal to the axis of the cone " + cone.name +
                      ": the section is no circle.");
    // The height at which the axis, apex + h·axis, meets the plane.
    const double height = (plane.point - c.apex).dot(plane.normal) / c.axis.dot(plane.normal);
    return coneCircleAt(cone, height);
}

}  // namespace

GeometryResult constructFromPair(std::string_view mnemonic, const Feature& a, const Feature& b,
                                 std::string_view axis) {
    // axis is read only by "FI"; the other constructions ignore it.
    if (mnemonic == "PT")
        return point(a, b);
    if (mnemonic == "FI")
        return intersection(a, b, axis);
    if (mnemonic == "PL")
        return lineP(a, b);
    if (mnemonic == "NL")
        return lineN(a, b);
    if (mnemonic == "NP")
        return planeN(a, b);
    if (mnemonic == "PP")
        return planeP(a, b);
    if (mnemonic == "WB")
        return width(a, b);
    return refuse("\"" + std::string(mnemonic) + "\" constructs nothing from two features.");
}

// how selects the circle: "I" cuts with planeFeature, and only there is it dereferenced. "X", "Y"
// and "Z" cut with the coordinate plane at value. "O" places the circle at an offset, along the
// cap from a sphere's centre or along the axis from a cone's apex. Any other value of how takes
// value as the circle's radius.
GeometryResult circleOn(std::string_view how, double value, const Feature* planeFeature,
                        const Feature& body, const Vector3& sphereAxis) {
    const bool sphere = isSphere(body.type), cone = isCone(body.type);
    if (!sphere && !cone)
        return refuse("A circle can be taken only on a cone or a sphere; " + body.name +
                      " is neither.");
    if (how == "I") {
        const Plane plane = planeOf(*planeFeature);
        const std::string what = "The plane " + planeFeature->name;
        return sphere ? sphereSection(body, plane, what) : coneSection(body, plane, what);
    }
    if (how == "X" || how == "Y" || how == "Z") {
        // 'X', 'Y' and 'Z' map to the axis indices 0, 1 and 2.
        const Vector3d normal = Vector3d::Unit(how[0] - 'X');
        // The plane passes through value·normal, so its coordinate along that axis equals value.
        const Plane plane{value * normal, normal};
        const std::string what = "The plane " + std::string(how) + " = " + HostNumber(value);
        return sphere ? sphereSection(body, plane, what) : coneSection(body, plane, what);
    }
    if (sphere) {
        const double r = body.geometry.diameter / 2;
        const Vector3d c = position(body), cap = unit(sphereAxis);
        if (how == "O")
            return sphereSection(body, Plane{c + value * cap, cap},
                                 "A plane at " + HostNumber(value) + " from the centre");
        // The radius must lie in (0, r]; value = r gives the great circle through the centre.
        if (!(value > 0) || value > r)
            return refuse("The sphere " + body.name + " has no circle of radius " +
                          HostNumber(value) + ".");
        // Of the two circles of that radius, the one on the measured cap.
        Geometry g = lineAlong(c + std::sqrt(r * r - value * value) * cap, cap);
        g.diameter = 2 * value;
        return GeometryResult::success(g);
    }
    const Cone c = coneOf(body);
    // Here value is the height from the apex.
    if (how == "O")
        return coneCircleAt(body, value);
    if (!(c.taper > 0))
        return refuse("The cone " + body.name + " has no cone angle.");
    if (!(value > 0))
        return refuse("The cone " + body.name + " has no circle of radius " + HostNumber(value) +
                      ".");
    // Radius and height are related by the taper: a taper of 0.5 and a radius of 2 give a height
    // of 4.
    return coneCircleAt(body, value / c.taper);
}

}  // namespace quorbel
