#pragma once

#include <Eigen/Dense>

#include "BestFit.h"

namespace quorbel {

// The principal axes of a point set: what the fits start from and how they recognise
// degenerate sets.
struct PointCloud {
    Eigen::Vector3d centroid = Eigen::Vector3d::Zero();
    // Unit axes by decreasing spread; axes.col(2) is the normal of the best plane.
    Eigen::Matrix3d axes = Eigen::Matrix3d::Identity();
    Eigen::Vector3d spread = Eigen::Vector3d::Zero();  // root mean square extent along each axis

    explicit PointCloud(const PointSet& points);

    // No extent along a second axis (all points on one line, or one point).
    bool collinear() const;
    // No extent along the third axis.
    bool coplanar() const;
};

// Makes the component of largest magnitude positive, so that fitted directions do not flip
// with the order of the points.
Eigen::Vector3d canonicalDirection(const Eigen::Vector3d& d);

// Range of the values (largest minus smallest); 0 for none.
double rangeOf(const Eigen::VectorXd& values);

}  // namespace quorbel
