#pragma once

#include <Eigen/Dense>
#include <QPointF>
#include <vector>

namespace quorbel {

// An orthographic camera that turns about the part like a turntable: the azimuth turns about
// the part's Z axis, the elevation tilts the view above or below the XY plane (Z stays up on
// the screen). Distances are in mm; the scale maps mm to pixels of the viewport.
class ViewCamera {
  public:
    static constexpr double DegreesPerPixel = 0.4;

    void setViewport(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }

    // Azimuth 0, elevation 0 looks at the part's front (the face at minimum Y) square on.
    void setOrientation(double azimuthDegrees, double elevationDegrees);
    double azimuth() const { return azimuth_; }
    double elevation() const { return elevation_; }
    double scale() const { return scale_; }
    const Eigen::Vector3d& target() const { return target_; }

    // View coordinates: x to the right, y up, z towards the viewer, in mm about the target.
    Eigen::Vector3d toView(const Eigen::Vector3d& p) const;
    QPointF project(const Eigen::Vector3d& p) const;
    double depth(const Eigen::Vector3d& p) const { return toView(p).z(); }  // larger is nearer
    const Eigen::Vector3d& towardViewer() const { return toward_; }

    bool operator==(const ViewCamera&) const = default;

    // Mouse gestures, in pixels: a drag turns the part as if held, a pan moves it with the
    // pointer, a zoom keeps the point under the pointer in place.
    void rotate(QPointF drag);
    void pan(QPointF drag);
    void zoom(double factor, QPointF at);

    // Centres the points and scales them to fill the viewport within the margin (pixels).
    void fit(const std::vector<Eigen::Vector3d>& points, double margin = 16);

  private:
    Eigen::Vector3d viewPlanePoint(QPointF at) const;

    int width_ = 1;
    int height_ = 1;
    double azimuth_ = 0;
    double elevation_ = 0;
    double scale_ = 1;
    Eigen::Vector3d target_ = Eigen::Vector3d::Zero();
    // The view's axes in part coordinates, kept with the orientation.
    Eigen::Vector3d right_ = Eigen::Vector3d::UnitX();
    Eigen::Vector3d up_ = Eigen::Vector3d::UnitZ();
    Eigen::Vector3d toward_ = -Eigen::Vector3d::UnitY();
};

}  // namespace quorbel
