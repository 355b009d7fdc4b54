/*
 * Holds an orthographic turntable camera as a target point, a scale in pixels per mm, and three
 * unit axes that setOrientation recomputes from azimuth and elevation. Projection dots a point's
 * offset from the target with those axes and maps it to pixels about the viewport centre with y
 * flipped; gestures and fit change only orientation, target and scale.
 */
#include "ViewCamera.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace quorbel {

namespace {
constexpr double Radians = std::numbers::pi / 180;
constexpr double LeastScale = 1e-3, GreatestScale = 1e4;  // pixels per mm
}  // namespace

void ViewCamera::setViewport(int width, int height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
}

// Closed forms, so that the frame stays defined looking straight down or up.
void ViewCamera::setOrientation(double azimuthDegrees, double elevationDegrees) {
    azimuth_ = std::remainder(azimuthDegrees, 360.0);
    elevation_ = std::clamp(elevationDegrees, -90.0, 90.0);
    const double a = azimuth_ * Radians, e = elevation_ * Radians;
    toward_ = {std::cos(e) * std::sin(a), -std::cos(e) * std::cos(a), std::sin(e)};
    // The right axis stays horizontal at any elevation, so up = toward × right exists even at ±90;
    // at 0, 0 this gives toward −Y, right X, up Z.
    right_ = {std::cos(a), std::sin(a), 0};
    up_ = toward_.cross(right_);
}

Eigen::Vector3d ViewCamera::toView(const Eigen::Vector3d& p) const {
    const Eigen::Vector3d d = p - target_;
    return {d.dot(right_), d.dot(up_), d.dot(toward_)};
}

QPointF ViewCamera::project(const Eigen::Vector3d& p) const {
    const Eigen::Vector3d v = toView(p);
    // An 800 × 600 viewport at scale 2 puts view point (10, 5) at pixel (420, 290).
    return {width_ / 2.0 + scale_ * v.x(), height_ / 2.0 - scale_ * v.y()};
}

Eigen::Vector3d ViewCamera::viewPlanePoint(QPointF at) const {
    return target_ + right_ * (at.x() - width_ / 2.0) / scale_ +
           up_ * (height_ / 2.0 - at.y()) / scale_;
}

void ViewCamera::rotate(QPointF drag) {
    setOrientation(azimuth_ - drag.x() * DegreesPerPixel, elevation_ + drag.y() * DegreesPerPixel);
}

void ViewCamera::pan(QPointF drag) {
    target_ -= (right_ * drag.x() - up_ * drag.y()) / scale_;
}

void ViewCamera::zoom(double factor, QPointF at) {
    if (!(factor > 0) || !std::isfinite(factor))
        return;
    // The point under the pointer on the plane through the target; shifting the target by how far
    // that point moved after rescaling puts it back under the pointer, even when the scale was
    // clamped.
    const Eigen::Vector3d held = viewPlanePoint(at);
    scale_ = std::clamp(scale_ * factor, LeastScale, GreatestScale);
    target_ += held - viewPlanePoint(at);
}

void ViewCamera::fit(const std::vector<Eigen::Vector3d>& points, double margin) {
    const double inf = std::numeric_limits<double>::infinity();
    double left = inf, right = -inf, bottom = inf, top = -inf;
    for (const Eigen::Vector3d& p : points) {
        const Eigen::Vector3d v = toView(p);
        left = std::min(left, v.x());
        right = std::max(right, v.x());
        bottom = std::min(bottom, v.y());
        top = std::max(top, v.y());
    }
    if (left > right)
        return;  // no point to fit (none given, or none finite)
    // The target moves to the box's centre across the view; its place along the view axis is kept.
    target_ += right_ * (left + right) / 2 + up_ * (bottom + top) / 2;
    const double roomX = std::max(width_ - 2 * margin, 1.0);
    const double roomY = std::max(height_ - 2 * margin, 1.0);
    const double spanX = right - left, spanY = top - bottom;
    if (spanX <= 0 && spanY <= 0)
        return;  // a single point: centred, at the same scale
    // The smallest room-to-span ratio over the axes that have a span: 768 × 568 pixels of room for
    // a 100 × 50 mm box gives 7.68.
    double s = GreatestScale;
    if (spanX > 0)
        s = std::min(s, roomX / spanX);
    if (spanY > 0)
        s = std::min(s, roomY / spanY);
    scale_ = std::clamp(s, LeastScale, GreatestScale);
}

}  // namespace quorbel
