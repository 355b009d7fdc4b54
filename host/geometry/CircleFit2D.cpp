/*
 * Fits a circle to points in a plane in two stages. algebraicCircle2D solves the linear Kasa
 * system by column-pivoting QR. fitCircle2D passes that circle as the start to levenbergMarquardt
 * over the radial distances. It reports the form as the range of those distances. Either function
 * returns ok false when the start cannot be formed.
 */
#include "CircleFit2D.h"

#include <cmath>

#include "LeastSquares.h"

namespace quorbel {

Circle2D algebraicCircle2D(const std::vector<Eigen::Vector2d>& points) {
    // x^2 + y^2 = 2 a x + 2 b y + k, linear in the centre (a, b) and k = r^2 - a^2 - b^2.
    const Eigen::Index n = Eigen::Index(points.size());
    Eigen::MatrixXd m(n, 3);
    Eigen::VectorXd rhs(n);
    for (Eigen::Index i = 0; i < n; ++i) {
        const Eigen::Vector2d& p = points[size_t(i)];
        m.row(i) << 2 * p.x(), 2 * p.y(), 1;
        rhs[i] = p.squaredNorm();
    }
    Circle2D c;
    Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(m);
    // Rank below 3 happens with fewer than three distinct points or with collinear points, because
    // then the columns x, y and 1 are dependent; the circle comes back with ok false.
    if (qr.rank() < 3)
        return c;
    const Eigen::Vector3d s = qr.solve(rhs);
    const double r2 = s[2] + s.head<2>().squaredNorm();
    // The negated test also rejects a NaN.
    if (!(r2 > 0))
        return c;
    c.ok = true;
    c.centre = s.head<2>();
    c.radius = std::sqrt(r2);
    return c;
}

Circle2D fitCircle2D(const std::vector<Eigen::Vector2d>& points) {
    Circle2D c = algebraicCircle2D(points);
    if (!c.ok)
        return c;
    const Eigen::Index n = Eigen::Index(points.size());
    auto residuals = [&](const Eigen::VectorXd& q, Eigen::VectorXd& r) {
        for (Eigen::Index i = 0; i < n; ++i) r[i] = (points[size_t(i)] - q.head<2>()).norm() - q[2];
    };
    Eigen::VectorXd start(3);
    start << c.centre, c.radius;
    LeastSquaresSolution fit = levenbergMarquardt(residuals, start, int(n));
    Eigen::VectorXd r(n);
    residuals(fit.parameters, r);
    c.centre = fit.parameters.head<2>();
    // The solver leaves the sign of q[2] free, so abs keeps the reported radius positive.
    c.radius = std::abs(fit.parameters[2]);
    // The form is the range of the signed radial distances at the refined parameters.
    c.form = r.maxCoeff() - r.minCoeff();
    c.ok = std::isfinite(c.radius);
    return c;
}

}  // namespace quorbel
