#pragma once

#include <Eigen/Dense>
#include <functional>
#include <vector>

namespace quorbel {

// A hole in a flat face, as seen along Z: the face's pixels inside it are not drawn, so that
// a bore or a pocket opens into the part.
struct Opening {
    enum class Kind { Ellipse, Rectangle };
    Kind kind = Kind::Ellipse;
    double x = 0, y = 0;  // centre
    double a = 0, b = 0;  // semi-axes along X and Y (half the sides of a rectangle)

    bool contains(double px, double py) const;
};

struct MeshTriangle {
    Eigen::Vector3d a, b, c;
    bool pierced = false;  // the openings cut holes in it
};

// A solid's surface as triangles, for the depth-buffered drawing of the part.
struct PartMesh {
    std::vector<MeshTriangle> triangles;
    std::vector<Opening> openings;

    void addQuad(const Eigen::Vector3d& p0, const Eigen::Vector3d& p1, const Eigen::Vector3d& p2,
                 const Eigen::Vector3d& p3, bool pierced = false);
    // A surface given by its parameters u, v in [0, 1], cut into a grid of quads.
    void addSurface(int uSteps, int vSteps,
                    const std::function<Eigen::Vector3d(double u, double v)>& at);
    // An axis-aligned box from its lowest to its highest corner; the top face may be pierced.
    void addBox(const Eigen::Vector3d& low, const Eigen::Vector3d& high, bool piercedTop = false);

    std::vector<Eigen::Vector3d> vertices() const;
};

}  // namespace quorbel
