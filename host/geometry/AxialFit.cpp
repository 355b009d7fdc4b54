// Best fits of the shapes with an axis: cylinder and cone.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "BestFit.h"
#include "CircleFit2D.h"
#include "EigenVector.h"
#include "LeastSquares.h"
#include "PointCloud.h"

namespace quorbel {

namespace {

// Below this taper (tangent of the half angle) a cone is a cylinder: its apex lies further
// away than ten thousand radii.
constexpr double LeastTaper = 1e-4;

// An axis, a radius on it and how the radius grows along the axis (0 for a cylinder).
struct Axial {
    Eigen::Vector3d point, direction;
    double radius = 0, taper = 0;
    double rms = std::numeric_limits<double>::infinity();
};

// The axis is varied in a frame around a guess: direction d0 + a e1 + b e2 and point
// p0 + u e1 + v e2, so that the solver needs no constraint on the direction's length.
struct AxisFrame {
    Eigen::Vector3d p0, d0, e1, e2;
    AxisFrame(const Eigen::Vector3d& point, const Eigen::Vector3d& direction)
        : p0(point), d0(direction.normalized()) {
        orthonormalFrame(d0, e1, e2);
    }
    Eigen::Vector3d direction(const Eigen::VectorXd& q) const {
        return (d0 + q[0] * e1 + q[1] * e2).normalized();
    }
    Eigen::Vector3d point(const Eigen::VectorXd& q) const { return p0 + q[2] * e1 + q[3] * e2; }
};

// Orthogonal distance of x from the cone (or cylinder) surface.
double surfaceDistance(const Eigen::Vector3d& x, const Eigen::Vector3d& p, const Eigen::Vector3d& d,
                       double radius, double taper) {
    const Eigen::Vector3d v = x - p;
    const double h = v.dot(d);
    const double rho = (v - h * d).norm();
    return (rho - (radius + taper * h)) / std::sqrt(1 + taper * taper);
}

// A start on the axis guess d: the circle through the points seen along d gives the axis
// point and radius; for a cone a straight line of radius over height gives the taper.
Axial startOn(const PointSet& points, const Eigen::Vector3d& centroid, const Eigen::Vector3d& d,
              bool tapered) {
    Axial s;
    Eigen::Vector3d e1, e2;
    orthonormalFrame(d, e1, e2);
    std::vector<Eigen::Vector2d> flat;
    for (const Eigen::Vector3d& p : points)
        flat.emplace_back((p - centroid).dot(e1), (p - centroid).dot(e2));
    Circle2D c = algebraicCircle2D(flat);
    if (!c.ok)
        return s;
    s.point = centroid + c.centre.x() * e1 + c.centre.y() * e2;
    s.direction = d;
    s.radius = c.radius;
    if (tapered) {
        Eigen::MatrixXd m(Eigen::Index(points.size()), 2);
        Eigen::VectorXd rho(m.rows());
        for (Eigen::Index i = 0; i < m.rows(); ++i) {
            const Eigen::Vector3d v = points[size_t(i)] - s.point;
            const double h = v.dot(d);
            m.row(i) << 1, h;
            rho[i] = (v - h * d).norm();
        }
        const Eigen::Vector2d line = m.colPivHouseholderQr().solve(rho);
        s.radius = line[0];
        s.taper = line[1];
    }
    s.rms = 0;
    return s;
}

Axial refine(const PointSet& points, const Axial& start, bool tapered) {
    AxisFrame frame(start.point, start.direction);
    const Eigen::Index n = Eigen::Index(points.size());
    auto residuals = [&](const Eigen::VectorXd& q, Eigen::VectorXd& r) {
        const Eigen::Vector3d d = frame.direction(q), p = frame.point(q);
        const double taper = tapered ? q[5] : 0;
        for (Eigen::Index i = 0; i < n; ++i)
            r[i] = surfaceDistance(points[size_t(i)], p, d, q[4], taper);
    };
    Eigen::VectorXd q = Eigen::VectorXd::Zero(tapered ? 6 : 5);
    q[4] = start.radius;
    if (tapered)
        q[5] = start.taper;
    LeastSquaresSolution fit = levenbergMarquardt(residuals, q, int(n));
    Axial out;
    out.direction = frame.direction(fit.parameters);
    out.point = frame.point(fit.parameters);
    out.radius = fit.parameters[4];
    out.taper = tapered ? fit.parameters[5] : 0;
    out.rms = std::isfinite(fit.rms) ? fit.rms : std::numeric_limits<double>::infinity();
    return out;
}

double startRms(const PointSet& points, const Axial& s) {
    double sum = 0;
    for (const Eigen::Vector3d& p : points) {
        const double d = surfaceDistance(p, s.point, s.direction, s.radius, s.taper);
        sum += d * d;
    }
    return std::sqrt(sum / double(points.size()));
}

// Which principal axis of the points is the shape's axis depends on how long the measured
// stretch is against its diameter: each one gives a start, and the start that already lies
// closest to the points is refined. Seen along the true axis the points form a circle; along
// the others an ellipse that no circle fits, so the ranking is clear, and refining only the
// best start spares the long, hopeless descents from the others.
Axial fitAxial(const PointSet& points, bool tapered) {
    PointCloud cloud(points);
    std::vector<Axial> starts;
    for (int i = 0; i < 3; ++i) {
        Axial s = startOn(points, cloud.centroid, cloud.axes.col(i), tapered);
        if (!std::isfinite(s.rms))
            continue;
        s.rms = startRms(points, s);
        if (std::isfinite(s.rms))
            starts.push_back(s);
    }
    std::sort(starts.begin(), starts.end(),
              [](const Axial& a, const Axial& b) { return a.rms < b.rms; });
    for (const Axial& s : starts) {
        Axial fit = refine(points, s, tapered);
        if (std::isfinite(fit.rms))
            return refine(points, fit, tapered);  // around the result: a far start's last steps
    }
    return {};
}

Eigen::VectorXd distances(const PointSet& points, const Axial& a) {
    Eigen::VectorXd r(Eigen::Index(points.size()));
    for (size_t i = 0; i < points.size(); ++i)
        r[Eigen::Index(i)] = surfaceDistance(points[i], a.point, a.direction, a.radius, a.taper);
    return r;
}

std::string tooFew(const char* shape, size_t needed, size_t given) {
    return std::string("A ") + shape + " needs at least " + std::to_string(needed) + " points; " +
           std::to_string(given) + " given.";
}

}  // namespace

GeometryResult fitCylinder(const PointSet& points) {
    if (points.size() < fitminimum::Cylinder)
        return GeometryResult::refusal(tooFew("cylinder", fitminimum::Cylinder, points.size()));
    PointCloud cloud(points);
    if (cloud.collinear())
        return GeometryResult::refusal("The points of the cylinder lie on one line.");
    Axial a = fitAxial(points, false);
    if (!std::isfinite(a.rms) || !std::isfinite(a.radius))
        return GeometryResult::refusal("No cylinder passes near the points.");
    const Eigen::Vector3d d = canonicalDirection(a.direction);
    Geometry g;
    g.position = fromEigen(a.point + (cloud.centroid - a.point).dot(d) * d);
    g.thirdPosition = g.position;
    g.direction = fromEigen(d);
    g.diameter = 2 * std::abs(a.radius);
    g.formError = rangeOf(distances(points, a));
    return GeometryResult::success(g);
}

GeometryResult fitCone(const PointSet& points) {
    if (points.size() < fitminimum::Cone)
        return GeometryResult::refusal(tooFew("cone", fitminimum::Cone, points.size()));
    PointCloud cloud(points);
    if (cloud.coplanar())
        return GeometryResult::refusal("The points of the cone lie in one plane.");
    Axial a = fitAxial(points, true);
    if (!std::isfinite(a.rms) || !std::isfinite(a.radius))
        return GeometryResult::refusal("No cone passes near the points.");
    if (a.taper < 0) {  // point the axis from the apex into the cone
        a.direction = -a.direction;
        a.taper = -a.taper;
    }
    if (a.taper < LeastTaper)
        return GeometryResult::refusal("The points lie on a cylinder: a cone needs a taper.");
    const Eigen::Vector3d apex = a.point - (a.radius / a.taper) * a.direction;
    const double height = (cloud.centroid - apex).dot(a.direction);
    Geometry g;
    g.position = fromEigen(apex);
    g.thirdPosition = fromEigen(apex + height * a.direction);
    g.direction = fromEigen(a.direction);
    g.coneAngle = 2 * std::atan(a.taper) * 180 / std::numbers::pi;
    g.diameter = 2 * a.taper * height;
    g.formError = rangeOf(distances(points, a));
    return GeometryResult::success(g);
}

}  // namespace quorbel
