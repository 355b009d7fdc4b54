/*
 * Builds a solid's surface as triangles: a quad becomes two triangles sharing its p0–p2 diagonal,
 * a parametric surface becomes a grid of such quads, and a box becomes six of them. The pierced
 * flag marks the triangles in which the mesh's openings, tested with Opening::contains, cut holes;
 * vertices lists the corners, three per triangle in order.
 */
#include "PartMesh.h"

#include <cmath>

namespace quorbel {

bool Opening::contains(double px, double py) const {
    const double dx = px - x, dy = py - y;
    // Strict inequalities put the boundary outside, and a zero semi-axis or half-side contains
    // nothing; a = 2, b = 1 about the origin holds (1, 0.5), since 0.25 + 0.25 < 1.
    if (kind == Kind::Rectangle)
        return std::abs(dx) < a && std::abs(dy) < b;
    return a > 0 && b > 0 && (dx * dx) / (a * a) + (dy * dy) / (b * b) < 1;
}

void PartMesh::addQuad(const Eigen::Vector3d& p0, const Eigen::Vector3d& p1,
                       const Eigen::Vector3d& p2, const Eigen::Vector3d& p3, bool pierced) {
    triangles.push_back({p0, p1, p2, pierced});
    triangles.push_back({p0, p2, p3, pierced});
}

void PartMesh::addSurface(int uSteps, int vSteps,
                          const std::function<Eigen::Vector3d(double, double)>& at) {
    for (int i = 0; i < uSteps; ++i) {
        // A corner is evaluated again for each quad it touches; uSteps 2 and vSteps 3 give six
        // quads and twelve triangles, and zero steps give none.
        const double u0 = double(i) / uSteps, u1 = double(i + 1) / uSteps;
        for (int j = 0; j < vSteps; ++j) {
            const double v0 = double(j) / vSteps, v1 = double(j + 1) / vSteps;
            addQuad(at(u0, v0), at(u1, v0), at(u1, v1), at(u0, v1));
        }
    }
}

void PartMesh::addBox(const Eigen::Vector3d& l, const Eigen::Vector3d& h, bool piercedTop) {
    using V = Eigen::Vector3d;
    // Faces in order: bottom, top (the only one that may be pierced), minimum Y, maximum Y,
    // minimum X, maximum X.
    addQuad(V(l.x(), l.y(), l.z()), V(h.x(), l.y(), l.z()), V(h.x(), h.y(), l.z()),
            V(l.x(), h.y(), l.z()));
    addQuad(V(l.x(), l.y(), h.z()), V(h.x(), l.y(), h.z()), V(h.x(), h.y(), h.z()),
            V(l.x(), h.y(), h.z()), piercedTop);
    addQuad(V(l.x(), l.y(), l.z()), V(h.x(), l.y(), l.z()), V(h.x(), l.y(), h.z()),
            V(l.x(), l.y(), h.z()));
    addQuad(V(l.x(), h.y(), l.z()), V(h.x(), h.y(), l.z()), V(h.x(), h.y(), h.z()),
            V(l.x(), h.y(), h.z()));
    addQuad(V(l.x(), l.y(), l.z()), V(l.x(), h.y(), l.z()), V(l.x(), h.y(), h.z()),
            V(l.x(), l.y(), h.z()));
    addQuad(V(h.x(), l.y(), l.z()), V(h.x(), h.y(), l.z()), V(h.x(), h.y(), h.z()),
            V(h.x(), l.y(), h.z()));
}

std::vector<Eigen::Vector3d> PartMesh::vertices() const {
    std::vector<Eigen::Vector3d> out;
    out.reserve(triangles.size() * 3);
    for (const MeshTriangle& t : triangles) out.insert(out.end(), {t.a, t.b, t.c});
    return out;
}

}  // namespace quorbel
