/*
 * Describes the measure gallery's eleven buttons in one function-local static table and draws each
 * button's icon from the feature icon keyed "G<imageCode>". FindMeasureButton returns a pointer
 * into that table, so the pointer stays valid for the whole program. MeasureButtonIcon draws
 * through picture, which chooses a doubled drawing by key, because StepCylinder and OffsetPlane
 * share their image codes with Cylinder and Plane.
 */
#include "select/MeasureGallery.h"

#include <QPainter>
#include <QPixmap>
#include <cstring>

#include "select/FeatureIcons.h"
#include "select/FeatureTypeCodes.h"

namespace quorbel {

const std::vector<MeasureButton>& MeasureButtons() {
    static const std::vector<MeasureButton> buttons{
        {1, "Point", " Point", 121037, ftype::Point},
        {2, "Circle", " Circle", 121038, ftype::CircleInner},
        {3, "Ellipse", " Ellipse", 121039, ftype::EllipseInner},
        {4, "Sphere", " Sphere", 121040, ftype::SphereInner},
        {5, "Line", " Line", 121041, ftype::Line},
        {6, "Cylinder", " Cylinder", 121042, ftype::CylinderInner},
        {7, "Cone", " Cone", 121043, ftype::ConeInner},
        {8, "StepCylinder", " StepCylinder", 121044, ftype::CylinderInner},
        {9, "Width", " Width", 121045, ftype::Width},
        {10, "Plane", " Plane", 121046, ftype::Plane},
        {11, "OffsetPlane", " OffsetPlane", 121047, ftype::Plane},
    };
    return buttons;
}

const MeasureButton* FindMeasureButton(const std::string& key) {
    for (const MeasureButton& b : MeasureButtons())
        if (key == b.key)
            return &b;
    return nullptr;
}

namespace {

// Two copies of a kind's picture, the second shifted: a stepped or an offset feature.
QPixmap doubledPicture(int16_t code, int size, double dx, double dy, double scale) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const int part = static_cast<int>(size * scale);
    const QPixmap one = FeatureIconPixmap("G" + std::to_string(code), part);
    // Each copy is scaled to part pixels: with size 32 and scale 0.7, part is 22, so the first
    // copy sits at (0, 10) in the bottom-left corner. With dx 0.3 and dy -0.3, the second copy
    // sits at (9, 1), up and to the right.
    p.drawPixmap(0, size - part, one);
    p.drawPixmap(static_cast<int>(size * dx), static_cast<int>(size * dy) + size - part, one);
    return pixmap;
}

QPixmap picture(const MeasureButton& button, int size) {
    if (std::strcmp(button.key, "StepCylinder") == 0)
        return doubledPicture(button.imageCode, size, 0.3, -0.3, 0.7);
    if (std::strcmp(button.key, "OffsetPlane") == 0)
        return doubledPicture(button.imageCode, size, 0.25, -0.35, 0.75);
    return FeatureIconPixmap("G" + std::to_string(button.imageCode), size);
}

}  // namespace

QIcon MeasureButtonIcon(const MeasureButton& button, int size) {
    QIcon icon;
    icon.addPixmap(picture(button, size));
    return icon;
}

}  // namespace quorbel
