#pragma once

#include <Eigen/Dense>
#include <array>
#include <string>
#include <vector>

#include "Feature.h"

namespace quorbel {

// A feature drawn as its shape: polylines for its outline (rings, axes, generators), triangles
// for the surface it spans (filled lightly, and where a click picks it), and marked points.
struct FeatureGlyph {
    using Polyline = std::vector<Eigen::Vector3d>;
    using Triangle = std::array<Eigen::Vector3d, 3>;

    std::string name;
    int16_t type = 1;
    std::vector<Polyline> lines;
    std::vector<Triangle> faces;
    std::vector<Eigen::Vector3d> points;
    Eigen::Vector3d anchor = Eigen::Vector3d::Zero();  // where its label goes

    std::vector<Eigen::Vector3d> vertices() const;
};

// The extent given to shapes without one of their own: a line's length, a plane's side, a
// width's flanks.
struct GlyphExtent {
    double line = 40;
    double plane = 30;
    double width = 30;
};

// A point, line, plane, circle, ellipse, sphere, cylinder, cone or width by its type code and
// geometry. Features without a shape of their own are drawn as a point at their position.
FeatureGlyph glyphFor(const Feature& feature, const GlyphExtent& extent = {});

}  // namespace quorbel
