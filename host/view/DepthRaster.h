#pragma once

#include <QColor>
#include <QImage>
#include <vector>

#include "PartMesh.h"
#include "ViewCamera.h"

namespace quorbel {

// Draws a solid with a depth buffer, shaded by a light that moves with the viewer, into an
// image with a transparent background; afterwards it tells whether a point lies behind the
// solid. Drawn at `supersample` times the camera's viewport in each direction, so that the
// image scaled down has smooth edges.
class DepthRaster {
  public:
    void render(const PartMesh& mesh, const ViewCamera& camera, QColor colour, int supersample);

    const QImage& image() const { return image_; }
    // Whether the solid hides the point by more than `slack` mm (a point on its surface is
    // not hidden).
    bool hides(const Eigen::Vector3d& p, double slack) const;

  private:
    void fill(const MeshTriangle& t, const PartMesh& mesh, QRgb colour);

    ViewCamera camera_;  // the camera scaled to the image
    int factor_ = 1;
    QImage image_;
    std::vector<float> depth_;
};

}  // namespace quorbel
