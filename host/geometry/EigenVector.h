#pragma once

#include <Eigen/Dense>

#include "Feature.h"

namespace quorbel {

// Conversions between the host's plain vectors and Eigen's.
inline Eigen::Vector3d toEigen(const Vector3& v) {
    return {v[0], v[1], v[2]};
}
inline Vector3 fromEigen(const Eigen::Vector3d& v) {
    return {v.x(), v.y(), v.z()};
}

// Two unit vectors that complete the unit vector d to a right-handed orthonormal frame.
inline void orthonormalFrame(const Eigen::Vector3d& d, Eigen::Vector3d& e1, Eigen::Vector3d& e2) {
    Eigen::Vector3d helper =
        std::abs(d.x()) < 0.9 ? Eigen::Vector3d::UnitX() : Eigen::Vector3d::UnitY();
    e1 = d.cross(helper).normalized();
    e2 = d.cross(e1);
}

}  // namespace quorbel
