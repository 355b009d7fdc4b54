#pragma once

#include <Eigen/Dense>
#include <vector>

namespace quorbel {

struct Circle2D {
    bool ok = false;
    Eigen::Vector2d centre = Eigen::Vector2d::Zero();
    double radius = 0;
    double form = 0;  // range of the radial distances
};

// The geometric least-squares circle through points of a plane, started from the algebraic
// (Kasa) circle. Shared by the circle fit and the starts of the cylinder and cone fits.
Circle2D fitCircle2D(const std::vector<Eigen::Vector2d>& points);

// The algebraic circle alone: cheap, and good enough as a start.
Circle2D algebraicCircle2D(const std::vector<Eigen::Vector2d>& points);

}  // namespace quorbel
