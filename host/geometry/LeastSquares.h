#pragma once

#include <Eigen/Dense>
#include <functional>

namespace quorbel {

// Fills r with the residuals of the model at the parameters p (r is already sized).
using ResidualFunction = std::function<void(const Eigen::VectorXd& p, Eigen::VectorXd& r)>;

struct LeastSquaresSolution {
    Eigen::VectorXd parameters;
    double rms = 0;  // root mean square of the residuals at the solution
    bool converged = false;
};

// Minimises the sum of squared residuals by Levenberg-Marquardt, with a forward-difference
// Jacobian: the fits pass geometric distances, whose derivatives are awkward to write out for
// every shape, and the few extra residual evaluations cost less than the normal equations.
LeastSquaresSolution levenbergMarquardt(const ResidualFunction& residuals, Eigen::VectorXd start,
                                        int residualCount, int maxIterations = 100);

}  // namespace quorbel
