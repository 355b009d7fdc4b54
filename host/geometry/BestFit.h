#pragma once

#include <Eigen/Dense>
#include <vector>

#include "GeometryResult.h"

namespace quorbel {

using PointSet = std::vector<Eigen::Vector3d>;

// Least-squares best fits through measured points, each minimising the geometric (orthogonal)
// distances of the points from the shape, from a closed-form start. Every fit gives the form
// error as the range of the signed distances (for a line: twice the largest distance, the
// diameter of the zone around it) and refuses too few points and degenerate sets.
//
// Conventions of the geometry they return:
//   line      position: the centroid; direction: from the first point towards the last
//   plane     position: the centroid; direction: the normal, its largest component positive
//   circle    position: the centre; direction: the normal of its plane; diameter
//   sphere    position: the centre; direction: towards the measured cap; diameter
//   cylinder  position: the axis point nearest the centroid; direction: the axis; diameter
//   cone      position: the apex; direction: from the apex into the cone; coneAngle (the full
//             angle, in degrees); diameter at the height of the points' centroid
//   ellipse   position: the centre; direction: the normal; diameter (major), diameter2 (minor);
//             thirdPosition: the end of the major semi-axis
GeometryResult fitLine(const PointSet& points);
GeometryResult fitPlane(const PointSet& points);
GeometryResult fitCircle(const PointSet& points);
GeometryResult fitSphere(const PointSet& points);
GeometryResult fitCylinder(const PointSet& points);
GeometryResult fitCone(const PointSet& points);
GeometryResult fitEllipse(const PointSet& points);

// The fewest points each fit accepts.
namespace fitminimum {
constexpr size_t Line = 2, Plane = 3, Circle = 3, Sphere = 4, Cylinder = 5, Cone = 6, Ellipse = 5;
}

}  // namespace quorbel
