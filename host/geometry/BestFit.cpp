/*
 * Fits lines, planes, circles and spheres to measured points. Each fit first refuses too few
 * points or a degenerate spread with a readable message, then works from the PointCloud's centroid
 * and principal axes. The line and plane come straight from those axes, and the circle from a 2D
 * fit in the plane of the first two axes. The sphere comes from a linear start refined by
 * levenbergMarquardt.
 */
#include "BestFit.h"

#include <cmath>
#include <string>

#include "CircleFit2D.h"
#include "EigenVector.h"
#include "LeastSquares.h"
#include "PointCloud.h"

namespace quorbel {

namespace {

std::string tooFew(const char* shape, size_t needed, size_t given) {
    return std::string("A ") + shape + " needs at least " + std::to_string(needed) + " points; " +
           std::to_string(given) + " given.";
}

}  // namespace

GeometryResult fitLine(const PointSet& points) {
    if (points.size() < fitminimum::Line)
        return GeometryResult::refusal(tooFew("line", fitminimum::Line, points.size()));
    PointCloud cloud(points);
    if (cloud.spread[0] == 0)
        return GeometryResult::refusal("The points of the line all lie in one place.");
    Eigen::Vector3d d = cloud.axes.col(0);
    // Orients the axis from the first point towards the last, so the direction follows the order
    // of measurement.
    if ((points.back() - points.front()).dot(d) < 0)
        d = -d;
    double widest = 0;
    for (const Eigen::Vector3d& p : points)
        widest = std::max(widest, ((p - cloud.centroid) - (p - cloud.centroid).dot(d) * d).norm());
    Geometry g;
    g.position = fromEigen(cloud.centroid);
    g.direction = fromEigen(d);
    g.formError = 2 * widest;
    return GeometryResult::success(g);
}

GeometryResult fitPlane(const PointSet& points) {
    if (points.size() < fitminimum::Plane)
        return GeometryResult::refusal(tooFew("plane", fitminimum::Plane, points.size()));
    PointCloud cloud(points);
    if (cloud.collinear())
        return GeometryResult::refusal("The points of the plane lie on one line.");
    // The third principal axis is taken as the normal. The signed distances along it feed rangeOf
    // to give the form error.
    const Eigen::Vector3d n = canonicalDirection(cloud.axes.col(2));
    Eigen::VectorXd distances(points.size());
    for (size_t i = 0; i < points.size(); ++i) distances[i] = (points[i] - cloud.centroid).dot(n);
    Geometry g;
    g.position = fromEigen(cloud.centroid);
    g.direction = fromEigen(n);
    g.formError = rangeOf(distances);
    return GeometryResult::success(g);
}

GeometryResult fitCircle(const PointSet& points) {
    if (points.size() < fitminimum::Circle)
        return GeometryResult::refusal(tooFew("circle", fitminimum::Circle, points.size()));
    PointCloud cloud(points);
    if (cloud.collinear())
        return GeometryResult::refusal("The points of the circle lie on one line.");
    const Eigen::Vector3d e1 = cloud.axes.col(0), e2 = cloud.axes.col(1);
    std::vector<Eigen::Vector2d> flat;
    for (const Eigen::Vector3d& p : points)
        flat.emplace_back((p - cloud.centroid).dot(e1), (p - cloud.centroid).dot(e2));
    Circle2D c = fitCircle2D(flat);
    if (!c.ok)
        return GeometryResult::refusal("No circle passes near the points.");
    Geometry g;
    g.position = fromEigen(cloud.centroid + c.centre.x() * e1 + c.centre.y() * e2);
    g.direction = fromEigen(canonicalDirection(cloud.axes.col(2)));
    g.diameter = 2 * c.radius;
    g.formError = c.form;
    return GeometryResult::success(g);
}

GeometryResult fitSphere(const PointSet& points) {
    if (points.size() < fitminimum::Sphere)
        return GeometryResult::refusal(tooFew("sphere", fitminimum::Sphere, points.size()));
    PointCloud cloud(points);
    if (cloud.coplanar())
        return GeometryResult::refusal("The points of the sphere lie in one plane.");
    // Closed-form start: |p|^2 = 2 c.p + k is linear in the centre c and k = r^2 - |c|^2.
    const Eigen::Index n = Eigen::Index(points.size());
    Eigen::MatrixXd a(n, 4);
    Eigen::VectorXd b(n);
    for (Eigen::Index i = 0; i < n; ++i) {
        // Working relative to the centroid keeps the coordinates small and makes the solved centre
        // an offset from it.
        const Eigen::Vector3d p = points[size_t(i)] - cloud.centroid;
        a.row(i) << 2 * p.x(), 2 * p.y(), 2 * p.z(), 1;
        b[i] = p.squaredNorm();
    }
    const Eigen::Vector4d s = a.colPivHouseholderQr().solve(b);
    Eigen::VectorXd start(4);
    // The radius comes from k as r = sqrt(k + |c|^2). With centre (1,0,0) and radius 2, k is 3 and
    // the square root gives 2. Noise can make k + |c|^2 slightly negative, hence the clamp at 0.
    start << s.head<3>(), std::sqrt(std::max(0.0, s[3] + s.head<3>().squaredNorm()));
    auto residuals = [&](const Eigen::VectorXd& q, Eigen::VectorXd& r) {
        for (Eigen::Index i = 0; i < n; ++i)
            r[i] = (points[size_t(i)] - cloud.centroid - q.head<3>()).norm() - q[3];
    };
    LeastSquaresSolution fit = levenbergMarquardt(residuals, start, int(n));
    Eigen::VectorXd r(n);
    residuals(fit.parameters, r);
    const Eigen::Vector3d centre = cloud.centroid + fit.parameters.head<3>();
    const Eigen::Vector3d towardsCap = cloud.centroid - centre;
    Geometry g;
    g.position = fromEigen(centre);
    // Points from the centre towards the centroid, which is the measured cap. When the centroid
    // lies within a millionth of the radius of the centre, as for points all round the sphere, the
    // direction falls back to +Z.
    g.direction = fromEigen(towardsCap.norm() > 1e-6 * std::abs(fit.parameters[3])
                                ? Eigen::Vector3d(towardsCap.normalized())
                                : Eigen::Vector3d::UnitZ());
    g.diameter = 2 * std::abs(fit.parameters[3]);
    g.formError = rangeOf(r);
    return GeometryResult::success(g);
}

}  // namespace quorbel
