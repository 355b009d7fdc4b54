/*
 * Runs Levenberg-Marquardt with a forward-difference Jacobian. jacobian evaluates the residuals
 * once more per parameter, reusing the residuals r already held at p. The main loop keeps lambda
 * across iterations. Within an iteration it raises lambda tenfold until some step lowers the cost.
 */
#include "LeastSquares.h"

#include <cmath>

namespace quorbel {

namespace {

void jacobian(const ResidualFunction& residuals, const Eigen::VectorXd& p, const Eigen::VectorXd& r,
              Eigen::MatrixXd& j) {
    Eigen::VectorXd shifted = p, rShifted(r.size());
    for (Eigen::Index c = 0; c < p.size(); ++c) {
        // The step is relative but at least 1e-7: for p[c] = 500 it is 5e-5.
        const double step = 1e-7 * std::max(1.0, std::abs(p[c]));
        shifted[c] = p[c] + step;
        residuals(shifted, rShifted);
        j.col(c) = (rShifted - r) / step;
        // Restoring the entry makes each column perturb exactly one parameter.
        shifted[c] = p[c];
    }
}

}  // namespace

LeastSquaresSolution levenbergMarquardt(const ResidualFunction& residuals, Eigen::VectorXd start,
                                        int residualCount, int maxIterations) {
    LeastSquaresSolution out;
    Eigen::VectorXd p = std::move(start);
    Eigen::VectorXd r(residualCount), trialR(residualCount);
    Eigen::MatrixXd j(residualCount, p.size());
    residuals(p, r);
    double cost = r.squaredNorm();
    double lambda = 1e-3;
    for (int iteration = 0; iteration < maxIterations; ++iteration) {
        jacobian(residuals, p, r, j);
        const Eigen::MatrixXd normal = j.transpose() * j;
        const Eigen::VectorXd gradient = j.transpose() * r;
        bool improved = false;
        while (lambda < 1e12) {
            Eigen::MatrixXd damped = normal;
            // Scaling by the diagonal follows Marquardt; the added 1e-12 keeps a parameter without
            // effect (zero column) from leaving the damped matrix singular.
            damped.diagonal() += lambda * (normal.diagonal().array() + 1e-12).matrix();
            const Eigen::VectorXd step = damped.ldlt().solve(-gradient);
            const Eigen::VectorXd trial = p + step;
            residuals(trial, trialR);
            const double trialCost = trialR.squaredNorm();
            if (std::isfinite(trialCost) && trialCost < cost) {
                const bool small =
                    step.norm() < 1e-12 * (1 + p.norm()) || cost - trialCost < 1e-15 * (1 + cost);
                p = trial;
                r = trialR;
                cost = trialCost;
                lambda = std::max(lambda / 10, 1e-12);
                improved = true;
                if (small)
                    out.converged = true;
                break;
            }
            lambda *= 10;
        }
        if (!improved || out.converged) {
            // Also reached when lambda passes 1e12 without a better trial; only exhausting
            // maxIterations leaves converged false.
            out.converged = true;  // no step lowers the cost: a minimum within precision
            break;
        }
    }
    out.parameters = p;
    // The max guards the division when there are no residuals.
    out.rms = std::sqrt(cost / std::max(1, residualCount));
    return out;
}

}  // namespace quorbel
