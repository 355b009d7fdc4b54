#include "PointCloud.h"

#include <cmath>

namespace quorbel {

namespace {
// Extents below this fraction of the largest count as none: 0.1 um across per mm along, below
// what a probe resolves, so that probe noise on a line or a plane does not pass for a shape
// across it (a sphere through points of a face, with a radius of metres).
constexpr double FlatRatio = 1e-4;
}  // namespace

PointCloud::PointCloud(const PointSet& points) {
    if (points.empty())
        return;
    for (const Eigen::Vector3d& p : points) centroid += p;
    centroid /= double(points.size());
    Eigen::Matrix3d covariance = Eigen::Matrix3d::Zero();
    for (const Eigen::Vector3d& p : points)
        covariance += (p - centroid) * (p - centroid).transpose();
    covariance /= double(points.size());
    Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(covariance);
    // Eigen sorts ascending; the axes go by decreasing spread.
    for (int i = 0; i < 3; ++i) {
        axes.col(i) = solver.eigenvectors().col(2 - i);
        spread[i] = std::sqrt(std::max(0.0, solver.eigenvalues()[2 - i]));
    }
    axes.col(2) = axes.col(0).cross(axes.col(1));  // right-handed
}

bool PointCloud::collinear() const {
    return spread[1] <= FlatRatio * spread[0] || spread[0] == 0;
}

bool PointCloud::coplanar() const {
    return spread[2] <= FlatRatio * spread[0] || spread[0] == 0;
}

Eigen::Vector3d canonicalDirection(const Eigen::Vector3d& d) {
    Eigen::Index largest = 0;
    d.cwiseAbs().maxCoeff(&largest);
    return d[largest] < 0 ? Eigen::Vector3d(-d) : d;
}

double rangeOf(const Eigen::VectorXd& values) {
    return values.size() == 0 ? 0 : values.maxCoeff() - values.minCoeff();
}

}  // namespace quorbel
