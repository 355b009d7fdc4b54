// Best-fit ellipse: the points' plane, the direct least-squares ellipse in it as the start
// (Halir and Flusser's stable form), then the geometric refinement.
#include <cmath>
#include <string>

#include "BestFit.h"
#include "EigenVector.h"
#include "LeastSquares.h"
#include "PointCloud.h"

namespace quorbel {

namespace {

// An ellipse in the scaled plane coordinates of the fit; ok stays false when the conic or the fit
// yields none.
struct Ellipse2D {
    bool ok = false;
    Eigen::Vector2d centre = Eigen::Vector2d::Zero();
    double a = 0, b = 0, angle = 0;  // semi-axes, angle of the a axis
};

// The ellipse of a conic A x^2 + B xy + C y^2 + D x + E y + F = 0, if it is one.
Ellipse2D fromConic(const Eigen::VectorXd& k) {
    Ellipse2D e;
    const double A = k[0], B = k[1], C = k[2], D = k[3], E = k[4], F = k[5];
    // A conic is an ellipse, a point or empty only when 4AC - B^2 > 0; parabolas and hyperbolas
    // are refused here.
    if (4 * A * C - B * B <= 0)
        return e;
    Eigen::Matrix2d m;
    m << 2 * A, B, B, 2 * C;
    // The centre is where the conic's gradient (2Ax + By + D, Bx + 2Cy + E) vanishes.
    e.centre = m.ldlt().solve(Eigen::Vector2d(-D, -E));
    // For x^2 + y^2 - 1 this is -1 at the centre (0, 0), and both eigenvalues are 1, so a2 = b2 =
    // 1.
    const double atCentre = A * e.centre.x() * e.centre.x() + B * e.centre.x() * e.centre.y() +
                            C * e.centre.y() * e.centre.y() + D * e.centre.x() + E * e.centre.y() +
                            F;
    Eigen::Matrix2d quadratic;
    quadratic << A, B / 2, B / 2, C;
    Eigen::SelfAdjointEigenSolver<Eigen::Matrix2d> s(quadratic);
    const double a2 = -atCentre / s.eigenvalues()[0], b2 = -atCentre / s.eigenvalues()[1];
    // A value at the centre with the same sign as the eigenvalues means an empty conic; the
    // negated test also catches NaN.
    if (!(a2 > 0 && b2 > 0))
        return e;
    // The smaller eigenvalue belongs to the longer axis.
    e.a = std::sqrt(a2);
    e.b = std::sqrt(b2);
    // The angle follows the eigenvector of eigenvalues()[0], which is the axis that e.a was
    // computed for.
    const Eigen::Vector2d major = s.eigenvectors().col(0);
    e.angle = std::atan2(major.y(), major.x());
    e.ok = true;
    return e;
}

// Splits the design matrix into quadratic (x^2, xy, y^2) and linear (x, y, 1) columns, so that
// only a 3x3 eigenproblem remains.
Ellipse2D directFit(const std::vector<Eigen::Vector2d>& pts) {
    const Eigen::Index n = Eigen::Index(pts.size());
    Eigen::MatrixXd d1(n, 3), d2(n, 3);
    for (Eigen::Index i = 0; i < n; ++i) {
        const Eigen::Vector2d& p = pts[size_t(i)];
        d1.row(i) << p.x() * p.x(), p.x() * p.y(), p.y() * p.y();
        d2.row(i) << p.x(), p.y(), 1;
    }
    const Eigen::Matrix3d s1 = d1.transpose() * d1, s2 = d1.transpose() * d2,
                          s3 = d2.transpose() * d2;
    // s3 is singular when the flattened points are collinear or fewer than three are distinct.
    Eigen::FullPivLU<Eigen::Matrix3d> lu(s3);
    if (!lu.isInvertible())
        return {};
    // For given quadratic coefficients, t gives the linear coefficients (D, E, F) that minimise
    // the algebraic error.
    const Eigen::Matrix3d t = -lu.solve(s2.transpose());
    const Eigen::Matrix3d m = s1 + s2 * t;
    Eigen::Matrix3d reduced;  // the constraint matrix's inverse applied: 4ac - b^2 = 1
    // The constraint matrix [[0,0,2],[0,-1,0],[2,0,0]] has the inverse
    // [[0,0,1/2],[0,-1,0],[1/2,0,0]], which these three rows apply.
    reduced.row(0) = m.row(2) / 2;
    reduced.row(1) = -m.row(1);
    reduced.row(2) = m.row(0) / 2;
    Eigen::EigenSolver<Eigen::Matrix3d> es(reduced);
    // Takes the first real eigenvector whose quadratic part is elliptic; if none is, the fit has
    // no ellipse.
    for (int i = 0; i < 3; ++i) {
        const Eigen::Vector3d v = es.eigenvectors().col(i).real();
        if (4 * v[0] * v[2] - v[1] * v[1] > 0) {
            Eigen::VectorXd conic(6);
            // The six conic coefficients are the eigenvector (A, B, C) followed by t times it (D,
            // E, F).
            conic << v, t * v;
            return fromConic(conic);
        }
    }
    return {};
}

// Distance of a point from the ellipse to first order: the implicit function over its gradient.
double ellipseDistance(const Eigen::Vector2d& p, const Eigen::VectorXd& q) {
    // q holds centre x, centre y, the two semi-axes and the angle; the point is rotated into the
    // ellipse's own frame. For a = b = 1 and the point (2, 0): f = 3 and the gradient is (4, 0),
    // giving 0.75 against a true distance of 1.
    const double c = std::cos(q[4]), s = std::sin(q[4]);
    const Eigen::Vector2d v = p - q.head<2>();
    const double u = c * v.x() + s * v.y(), w = -s * v.x() + c * v.y();
    const double a2 = q[2] * q[2], b2 = q[3] * q[3];
    const double f = u * u / a2 + w * w / b2 - 1;
    const double gu = 2 * u / a2, gw = 2 * w / b2;
    // The 1e-300 keeps the divisor positive at the centre, where the gradient vanishes.
    return f / std::sqrt(gu * gu + gw * gw + 1e-300);
}

}  // namespace

GeometryResult fitEllipse(const PointSet& points) {
    if (points.size() < fitminimum::Ellipse)
        return GeometryResult::refusal("An ellipse needs at least " +
                                       std::to_string(fitminimum::Ellipse) + " points; " +
                                       std::to_string(points.size()) + " given.");
    PointCloud cloud(points);
    if (cloud.collinear())
        return GeometryResult::refusal("The points of the ellipse lie on one line.");
    // Scaled to unit spread, so that the direct fit's fourth powers stay well conditioned.
    const double scale = cloud.spread[0];
    // The first two axes of the cloud span the plane the points are flattened into; the third
    // serves as the normal below.
    const Eigen::Vector3d e1 = cloud.axes.col(0), e2 = cloud.axes.col(1);
    std::vector<Eigen::Vector2d> flat;
    // Coordinates are taken from the centroid and divided by the spread; each point's offset from
    // the plane is dropped.
    for (const Eigen::Vector3d& p : points)
        flat.emplace_back((p - cloud.centroid).dot(e1) / scale,
                          (p - cloud.centroid).dot(e2) / scale);
    Ellipse2D start = directFit(flat);
    if (!start.ok)
        return GeometryResult::refusal("No ellipse passes near the points.");
    const Eigen::Index n = Eigen::Index(flat.size());
    auto residuals = [&](const Eigen::VectorXd& q, Eigen::VectorXd& r) {
        for (Eigen::Index i = 0; i < n; ++i) r[i] = ellipseDistance(flat[size_t(i)], q);
    };
    Eigen::VectorXd q(5);
    // The order matches the parameter layout that ellipseDistance reads.
    q << start.centre, start.a, start.b, start.angle;
    LeastSquaresSolution fit = levenbergMarquardt(residuals, q, int(n));
    q = fit.parameters;
    Eigen::VectorXd r(n);
    residuals(q, r);
    double a = std::abs(q[2]), b = std::abs(q[3]), angle = q[4];
    // If the refinement leaves the second semi-axis longer, they are swapped and the angle turns a
    // quarter turn, so a stays the major semi-axis.
    if (b > a) {
        std::swap(a, b);
        angle += M_PI / 2;
    }
    // Undoes the scaling and lifts the centre from plane coordinates back into 3D.
    const Eigen::Vector3d centre = cloud.centroid + scale * (q[0] * e1 + q[1] * e2);
    const Eigen::Vector3d major = std::cos(angle) * e1 + std::sin(angle) * e2;
    Geometry g;
    g.position = fromEigen(centre);
    g.thirdPosition = fromEigen(centre + scale * a * major);
    g.direction = fromEigen(canonicalDirection(cloud.axes.col(2)));
    g.diameter = 2 * scale * a;
    g.diameter2 = 2 * scale * b;
    // The residuals are in scaled units, so the form error is multiplied back by the scale.
    g.formError = scale * rangeOf(r);
    if (!std::isfinite(g.diameter) || !std::isfinite(g.diameter2))
        return GeometryResult::refusal("No ellipse passes near the points.");
    return GeometryResult::success(g);
}

}  // namespace quorbel
