#pragma once

#include <cstdint>
#include <random>

#include "BestFit.h"

namespace quorbel {

// Simulated probing of known shapes: points spread evenly over the measured stretch, each moved
// along the surface normal by Gaussian probe noise. The same seed gives the same points.
class Sampler {
  public:
    Sampler(uint32_t seed, double noise) : rng_(seed), noise_(noise) {}

    PointSet line(const Eigen::Vector3d& start, const Eigen::Vector3d& direction, double length,
                  int count);
    PointSet plane(const Eigen::Vector3d& centre, const Eigen::Vector3d& normal, double size,
                   int count);
    // An arc from startAngle over span (radians) in the plane of the normal.
    PointSet circle(const Eigen::Vector3d& centre, const Eigen::Vector3d& normal, double radius,
                    int count, double startAngle = 0, double span = 2 * 3.141592653589793);
    // A cap around the pole direction, up to the polar angle (radians).
    PointSet sphere(const Eigen::Vector3d& centre, double radius, const Eigen::Vector3d& pole,
                    double polarAngle, int count);
    // Rings at `rings` heights from `from` to `to` along the axis.
    PointSet cylinder(const Eigen::Vector3d& base, const Eigen::Vector3d& axis, double radius,
                      double from, double to, int rings, int perRing);
    // Rings on a cone with its apex, axis (into the cone) and full angle (radians).
    PointSet cone(const Eigen::Vector3d& apex, const Eigen::Vector3d& axis, double fullAngle,
                  double from, double to, int rings, int perRing);
    PointSet ellipse(const Eigen::Vector3d& centre, const Eigen::Vector3d& normal,
                     const Eigen::Vector3d& major, double a, double b, int count);

  private:
    double noise() { return noise_ > 0 ? std::normal_distribution<double>(0, noise_)(rng_) : 0; }
    double jitter(double span) { return std::uniform_real_distribution<double>(-span, span)(rng_); }

    std::mt19937 rng_;
    double noise_;
};

}  // namespace quorbel
