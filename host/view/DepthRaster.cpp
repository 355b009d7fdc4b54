/*
 * Rasterises a part mesh into a supersampled image with a per-pixel depth buffer, then answers
 * visibility queries against that buffer. render scales the camera by the supersample factor,
 * clears the image and the depths, shades each triangle by its normal against a fixed view-space
 * light, and hands it to fill for scan conversion. hides reads the depths and the scaled camera
 * that render leaves behind, so it only gives answers after a render. A larger view z counts as
 * nearer: each pixel keeps the largest depth drawn into it.
 */
#include "DepthRaster.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorbel {

namespace {
// Negative infinity marks a pixel that no triangle covers, so any drawn depth wins against it.
constexpr float Empty = -std::numeric_limits<float>::infinity();
// The light, in view coordinates: from above left of the viewer.
const Eigen::Vector3d Light = Eigen::Vector3d(-0.35, 0.55, 0.75).normalized();
constexpr double Ambient = 0.32;

QRgb shaded(QColor base, double light) {
    // A face square to the light gets the full base colour and a face edge-on to it keeps the
    // ambient 0.32, e.g. light 0.5 gives k = 0.66.
    const double k = Ambient + (1 - Ambient) * light;
    return qRgb(int(base.red() * k), int(base.green() * k), int(base.blue() * k));
}
}  // namespace

void DepthRaster::render(const PartMesh& mesh, const ViewCamera& camera, QColor colour,
                         int supersample) {
    factor_ = std::max(supersample, 1);
    camera_ = camera;
    camera_.setViewport(camera.width() * factor_, camera.height() * factor_);
    camera_.zoom(factor_, QPointF(camera_.width() / 2.0, camera_.height() / 2.0));
    image_ = QImage(camera_.width(), camera_.height(), QImage::Format_ARGB32_Premultiplied);
    image_.fill(Qt::transparent);
    depth_.assign(size_t(camera_.width()) * camera_.height(), Empty);
    for (const MeshTriangle& t : mesh.triangles) {
        const Eigen::Vector3d n = (t.b - t.a).cross(t.c - t.a);
        // A triangle of zero area has no normal and is skipped.
        if (n.norm() == 0)
            continue;
        // Both sides lit alike: the walls of a bore are seen from inside.
        const Eigen::Vector3d viewNormal =
            camera_.toView(t.a + n.normalized()) - camera_.toView(t.a);
        fill(t, mesh, shaded(colour, std::abs(viewNormal.dot(Light))));
    }
}

void DepthRaster::fill(const MeshTriangle& t, const PartMesh& mesh, QRgb colour) {
    const Eigen::Vector3d va = camera_.toView(t.a), vb = camera_.toView(t.b),
                          vc = camera_.toView(t.c);
    const QPointF a = camera_.project(t.a), b = camera_.project(t.b), c = camera_.project(t.c);
    // area is twice the signed screen area, and its sign follows the winding; inv carries that
    // sign, so the weights come out positive inside the triangle for either winding.
    const double area = (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
    if (std::abs(area) < 1e-12)
        return;
    const int w = camera_.width(), h = camera_.height();
    // The bounding box is clamped to the image, which clips triangles partly outside it and leaves
    // the loops empty for those wholly outside.
    const int x0 = std::max(0, int(std::floor(std::min({a.x(), b.x(), c.x()}))));
    const int x1 = std::min(w - 1, int(std::ceil(std::max({a.x(), b.x(), c.x()}))));
    const int y0 = std::max(0, int(std::floor(std::min({a.y(), b.y(), c.y()}))));
    const int y1 = std::min(h - 1, int(std::ceil(std::max({a.y(), b.y(), c.y()}))));
    // The barycentric weights and the depth are linear in the pixel's position: one step
    // along a row adds a constant to each.
    const double inv = 1 / area;
    const double aX = (b.y() - c.y()) * inv, aY = (c.x() - b.x()) * inv;
    const double bX = (c.y() - a.y()) * inv, bY = (a.x() - c.x()) * inv;
    // a0 and b0 are the weights at the pixel origin; the samples are taken at pixel centres, hence
    // the 0.5 offsets below.
    const double a0 = (b.x() * c.y() - b.y() * c.x()) * inv;
    const double b0 = (c.x() * a.y() - c.y() * a.x()) * inv;
    for (int y = y0; y <= y1; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
        float* depths = &depth_[size_t(y) * w];
        const double py = y + 0.5;
        double wa = a0 + aX * (x0 + 0.5) + aY * py;
        double wb = b0 + bX * (x0 + 0.5) + bY * py;
        for (int x = x0; x <= x1; ++x, wa += aX, wb += bX) {
            const double wc = 1 - wa - wb;
            // A negative weight puts the pixel centre outside the triangle.
            if (wa < 0 || wb < 0 || wc < 0)
                continue;
            const float z = float(wa * va.z() + wb * vb.z() + wc * vc.z());
            // A pixel that already holds an equal or nearer depth keeps it.
            if (z <= depths[x])
                continue;
            // For a pierced triangle, a pixel whose surface point falls inside any opening, tested
            // on its x and y only, is left undrawn so that the hole shows through.
            if (t.pierced) {
                const Eigen::Vector3d p = wa * t.a + wb * t.b + wc * t.c;
                if (std::any_of(mesh.openings.begin(), mesh.openings.end(),
                                [&](const Opening& o) { return o.contains(p.x(), p.y()); }))
                    continue;
            }
            depths[x] = z;
            line[x] = colour;
        }
    }
}

bool DepthRaster::hides(const Eigen::Vector3d& p, double slack) const {
    if (depth_.empty())
        return false;
    const QPointF s = camera_.project(p);
    const int x = int(std::floor(s.x())), y = int(std::floor(s.y()));
    if (x < 0 || y < 0 || x >= camera_.width() || y >= camera_.height())
        return false;
    // Anything stored more than slack nearer than the point's own depth covers it; a point
    // projecting outside the image is not hidden.
    return depth_[size_t(y) * camera_.width() + x] > camera_.depth(p) + slack;
}

}  // namespace quorbel
