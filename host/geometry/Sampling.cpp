/*
 * Generates simulated probe points on lines, planes, circular arcs, sphere caps, cylinders, cones
 * and ellipses. Each method builds an orthonormal frame about the shape's direction with
 * orthonormalFrame, places the nominal points by a fixed pattern, and offsets each point by the
 * Sampler's noise along the surface normal (across the line, for a line). Every random draw comes
 * from the one generator in the Sampler, so for a given seed the order of the calls decides which
 * points each call returns.
 */
#include "Sampling.h"

#include <cmath>

#include "EigenVector.h"

namespace quorbel {

using Eigen::Vector3d;

namespace {
constexpr double Pi = 3.141592653589793;
}

PointSet Sampler::line(const Vector3d& start, const Vector3d& direction, double length, int count) {
    const Vector3d d = direction.normalized();
    Vector3d e1, e2;
    orthonormalFrame(d, e1, e2);
    PointSet out;
    for (int i = 0; i < count; ++i) {
        // A single point sits at start; otherwise the points run from start to start plus length
        // with both ends included, e.g. length 10 and count 3 give t = 0, 5, 10.
        const double t = count > 1 ? length * i / (count - 1) : 0;
        // A line has no single surface normal, so the noise moves each point across it along both
        // frame axes.
        out.push_back(start + t * d + noise() * e1 + noise() * e2);
    }
    return out;
}

PointSet Sampler::plane(const Vector3d& centre, const Vector3d& normal, double size, int count) {
    const Vector3d n = normal.normalized();
    Vector3d e1, e2;
    orthonormalFrame(n, e1, e2);
    PointSet out;
    for (int i = 0; i < count; ++i)
        out.push_back(centre + jitter(size / 2) * e1 + jitter(size / 2) * e2 + noise() * n);
    return out;
}

PointSet Sampler::circle(const Vector3d& centre, const Vector3d& normal, double radius, int count,
                         double startAngle, double span) {
    Vector3d e1, e2;
    orthonormalFrame(normal.normalized(), e1, e2);
    // A full circle divides the span by count so that the last point does not repeat the first; an
    // arc divides by count - 1 so that both ends are probed, e.g. span pi and count 3 give 0, pi/2
    // and pi. The tolerance catches a span of 2 pi that carries rounding error.
    const bool full = span >= 2 * Pi - 1e-12;
    PointSet out;
    for (int i = 0; i < count; ++i) {
        const double t = startAngle + span * i / (full ? count : std::max(1, count - 1));
        const Vector3d radial = std::cos(t) * e1 + std::sin(t) * e2;
        out.push_back(centre + (radius + noise()) * radial);
    }
    return out;
}

PointSet Sampler::sphere(const Vector3d& centre, double radius, const Vector3d& pole,
                         double polarAngle, int count) {
    Vector3d e1, e2;
    const Vector3d z = pole.normalized();
    orthonormalFrame(z, e1, e2);
    PointSet out;
    // A spiral over the cap: even coverage for any count.
    const double golden = Pi * (3 - std::sqrt(5.0));
    const double lowest = std::cos(polarAngle);
    for (int i = 0; i < count; ++i) {
        // h is the height above the centre along the pole, taken at the midpoints of count equal
        // steps from 1 down to cos(polarAngle), so each point stands for an equal share of the
        // cap's area, e.g. a hemisphere with count 2 gives h = 0.75 and 0.25.
        const double h = 1 - (1 - lowest) * (i + 0.5) / count;
        // std::max keeps rounding from making 1 - h*h slightly negative at the pole.
        const double ring = std::sqrt(std::max(0.0, 1 - h * h));
        // The golden angle turns each point against the previous one, so the spiral does not line
        // points up in rows.
        const double t = golden * i;
        const Vector3d radial = h * z + ring * (std::cos(t) * e1 + std::sin(t) * e2);
        out.push_back(centre + (radius + noise()) * radial);
    }
    return out;
}

PointSet Sampler::cylinder(const Vector3d& base, const Vector3d& axis, double radius, double from,
                           double to, int rings, int perRing) {
    const Vector3d d = axis.normalized();
    Vector3d e1, e2;
    orthonormalFrame(d, e1, e2);
    PointSet out;
    for (int r = 0; r < rings; ++r) {
        // A single ring sits at from; otherwise the rings are spaced evenly from from to to, both
        // ends included.
        const double h = rings > 1 ? from + (to - from) * r / (rings - 1) : from;
        for (int i = 0; i < perRing; ++i) {
            // Each ring is turned by half a point spacing against the ring before it, so the
            // points of neighbouring rings alternate.
            const double t = 2 * Pi * (i + 0.5 * r) / perRing;
            const Vector3d radial = std::cos(t) * e1 + std::sin(t) * e2;
            out.push_back(base + h * d + (radius + noise()) * radial);
        }
    }
    return out;
}

PointSet Sampler::cone(const Vector3d& apex, const Vector3d& axis, double fullAngle, double from,
                       double to, int rings, int perRing) {
    const Vector3d d = axis.normalized();
    Vector3d e1, e2;
    orthonormalFrame(d, e1, e2);
    const double half = fullAngle / 2;
    PointSet out;
    for (int r = 0; r < rings; ++r) {
        // The same ring layout as the cylinder, with h measured along the axis from the apex.
        const double h = rings > 1 ? from + (to - from) * r / (rings - 1) : from;
        for (int i = 0; i < perRing; ++i) {
            const double t = 2 * Pi * (i + 0.5 * r) / perRing;
            const Vector3d radial = std::cos(t) * e1 + std::sin(t) * e2;
            // The surface normal points outwards and away from the apex.
            const Vector3d normal = std::cos(half) * radial - std::sin(half) * d;
            // The radius at height h is h times the tangent of the half angle, e.g. a 90 degree
            // cone has radius 10 at h = 10.
            out.push_back(apex + h * d + h * std::tan(half) * radial + noise() * normal);
        }
    }
    return out;
}

PointSet Sampler::ellipse(const Vector3d& centre, const Vector3d& normal, const Vector3d& major,
                          double a, double b, int count) {
    const Vector3d n = normal.normalized();
    // The major direction is projected into the plane square to the normal, so the ellipse stays
    // in that plane even when major is not square to it; v completes the frame.
    const Vector3d u = (major - major.dot(n) * n).normalized(), v = n.cross(u);
    PointSet out;
    for (int i = 0; i < count; ++i) {
        // The points are even in the parameter, not in arc length, so they lie closer together
        // near the ends of the major axis.
        const double t = 2 * Pi * i / count;
        const Vector3d onCurve = a * std::cos(t) * u + b * std::sin(t) * v;
        // The outward normal of the curve in its plane.
        const Vector3d outward = (b * std::cos(t) * u + a * std::sin(t) * v).normalized();
        out.push_back(centre + onCurve + noise() * outward);
    }
    return out;
}

}  // namespace quorbel
