/*
 * Draws the pictures of the construction methods in code and turns them into pixmaps and icons. A
 * static map pairs each method key with a drawing function, and each function calls the helpers of
 * Sketch with coordinates on a 32 x 32 grid. MethodIconPixmap looks the key up, scales a painter
 * over a transparent pixmap so that grid units become pixels, and runs the drawing. MethodIcon
 * gathers such pixmaps at several sizes into one icon. Role is passed to each helper, which picks
 * pen colour, brush and stroke width from it, so inputs and the constructed result differ at a
 * glance.
 */
#include "construct/MethodIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <functional>
#include <map>

namespace quorbel {

namespace {

// The inputs in the colours of the feature type icons, the result in an accent.
const QColor ink(30, 80, 160);
// The brush of input dots and planes, and the base colour of the sphere's gradient.
const QColor fill(150, 185, 235);
// The accent of the constructed feature; a result plane fills with it lightened to 170 percent.
const QColor result(200, 60, 30);

// Whether a shape is an input of the construction or the feature it builds.
enum class Role { Input, Result };

// Only Result gets the accent; Input draws in ink.
QColor colourOf(Role role) {
    return role == Role::Result ? result : ink;
}

// The drawing vocabulary, on the 32 x 32 grid.
struct Sketch {
    // The painter all helpers draw with. Each helper sets the pen, and the brush where it fills,
    // before drawing, so none depends on what the previous call left.
    QPainter& p;

    // A result dot is larger (radius 3 against 2.6) and filled with the accent, so it stands out
    // even where an input dot lies under it.
    void dot(double x, double y, Role role = Role::Input) {
        p.setPen(QPen(colourOf(role), 1.2));
        p.setBrush(role == Role::Result ? result : fill);
        p.drawEllipse(QPointF(x, y), role == Role::Result ? 3.0 : 2.6,
                      role == Role::Result ? 3.0 : 2.6);
    }
    // A result line is wider (2.4 against 2.0). Qt counts a dash pattern in pen widths, so a
    // dashed line has dashes and gaps 1.5 pen widths long.
    void line(double x1, double y1, double x2, double y2, Role role = Role::Input,
              bool dashed = false) {
        QPen pen(colourOf(role), role == Role::Result ? 2.4 : 2.0, Qt::SolidLine, Qt::RoundCap);
        if (dashed)
            pen.setDashPattern({1.5, 1.5});
        p.setPen(pen);
        p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    }
    // A plane seen at a slant: a parallelogram around (cx, cy).
    void plane(double cx, double cy, double w, double h, Role role = Role::Input) {
        QPainterPath path;
        // The skew moves the top edge right and the bottom edge left by half its length each:
        // plane(16, 22, 22, 10) has skew 8, a top edge from x 9 to 31 at y 17 and a bottom edge
        // from x 1 to 23 at y 27.
        const double skew = h * 0.8;
        path.moveTo(cx - w / 2 + skew / 2, cy - h / 2);
        path.lineTo(cx + w / 2 + skew / 2, cy - h / 2);
        path.lineTo(cx + w / 2 - skew / 2, cy + h / 2);
        path.lineTo(cx - w / 2 - skew / 2, cy + h / 2);
        path.closeSubpath();
        QColor brush = role == Role::Result ? result.lighter(170) : fill;
        // With alpha 200 of 255 whatever was drawn before the plane still shows faintly through
        // it.
        brush.setAlpha(200);
        p.setPen(QPen(colourOf(role), 1.4));
        p.setBrush(brush);
        p.drawPath(path);
    }
    // Only an outline, so anything inside the circle stays visible.
    void circle(double cx, double cy, double r, Role role = Role::Input) {
        p.setPen(QPen(colourOf(role), 2.0));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(cx, cy), r, r);
    }
    // An upright cylinder whose axis runs through x.
    void cylinder(double x, double top, double bottom, double r) {
        p.setPen(QPen(ink, 1.4));
        p.setBrush(fill);
        // The body is a rectangle from top to bottom; each end is an ellipse 2r wide and 2r / 2.5
        // tall centred on that end, drawn over the rectangle so it covers the straight edge.
        p.drawRect(QRectF(x - r, top, 2 * r, bottom - top));
        p.drawEllipse(QRectF(x - r, top - r / 2.5, 2 * r, 2 * r / 2.5));
        p.drawEllipse(QRectF(x - r, bottom - r / 2.5, 2 * r, 2 * r / 2.5));
    }
    // A right-angle mark at (x, y) between the directions (dx1, dy1) and (dx2, dy2).
    void rightAngle(double x, double y, double dx1, double dy1, double dx2, double dy2) {
        p.setPen(QPen(ink, 1.0));
        p.setBrush(Qt::NoBrush);
        // The mark's arms are s units long along each direction, so rightAngle(14, 25, 1, 0, 0,
        // -1) draws from (18, 25) to (18, 21) to (14, 21).
        const double s = 4;
        QPainterPath path;
        path.moveTo(x + dx1 * s, y + dy1 * s);
        path.lineTo(x + dx1 * s + dx2 * s, y + dy1 * s + dy2 * s);
        path.lineTo(x + dx2 * s, y + dy2 * s);
        p.drawPath(path);
    }
    // A dimension between two parallel lines, with arrow heads.
    void dimension(double x1, double y1, double x2, double y2) {
        line(x1, y1, x2, y2, Role::Result);
        const QPointF a(x1, y1), b(x2, y2);
        // d is the unit vector from a to b. At a the head's back runs along d and at b along -d,
        // so both heads point outwards at the lines they measure between.
        const QPointF d = (b - a) / std::hypot(x2 - x1, y2 - y1);
        arrowHead(a, d, result);
        arrowHead(b, -d, result);
    }
    // An arrow from (x1, y1) with its head at (x2, y2): a radius, or a coordinate axis.
    void arrow(double x1, double y1, double x2, double y2, Role role = Role::Input) {
        line(x1, y1, x2, y2, role);
        // d runs from the head back towards the start, which is the direction arrowHead expects as
        // back.
        const QPointF d = QPointF(x1 - x2, y1 - y2) / std::hypot(x2 - x1, y2 - y1);
        arrowHead(QPointF(x2, y2), d, colourOf(role));
    }
    // The head of an arrow pointing at tip, its back towards back (a unit vector).
    void arrowHead(QPointF tip, QPointF back, const QColor& colour) {
        p.setBrush(colour);
        p.setPen(Qt::NoPen);
        // n is back turned a quarter turn. The triangle's base lies 4 units behind the tip and 2.2
        // to either side, so a unit back gives a head 4 long and 4.4 wide, filled and with no
        // outline.
        const QPointF n(-back.y(), back.x());
        p.drawPolygon(QPolygonF{tip, tip + back * 4 + n * 2.2, tip + back * 4 - n * 2.2});
    }
    // A cone standing on its base, the apex at (x, top), the base's radius r at bottom.
    void cone(double x, double top, double bottom, double r) {
        QPainterPath path;
        path.moveTo(x, top);
        path.lineTo(x + r, bottom);
        // The apex runs down to the right end of the base. A sweep of -180 degrees from 0 then
        // follows the lower, front half of the base ellipse to its left end, and closeSubpath goes
        // back up to the apex.
        path.arcTo(QRectF(x - r, bottom - r / 2.5, 2 * r, 2 * r / 2.5), 0, -180);
        path.closeSubpath();
        p.setPen(QPen(ink, 1.4));
        p.setBrush(fill);
        p.drawPath(path);
    }
    void sphere(double cx, double cy, double r) {
        // The gradient's centre sits a third of r up and left of the sphere's centre and is
        // lighter there, which gives a highlight at the upper left.
        QRadialGradient shade(QPointF(cx - r / 3, cy - r / 3), r * 1.4);
        shade.setColorAt(0, fill.lighter(125));
        shade.setColorAt(1, fill);
        p.setPen(QPen(ink, 1.4));
        p.setBrush(shade);
        p.drawEllipse(QPointF(cx, cy), r, r);
    }
    // A circle seen at a slant, as it lies on a cone or a sphere.
    void ring(double cx, double cy, double rx, double ry) {
        // Always in the accent and result width, with no role to choose: a ring is always the
        // constructed circle.
        p.setPen(QPen(result, 2.4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(cx, cy), rx, ry);
    }
    // A coordinate axis along the left edge, with its zero mark at y0.
    void coordinateAxis(double y0) {
        // An arrow up the left edge from y 30 to its head at y 3, and a short dashed tick at y0
        // for the zero height that a dimension measures from.
        arrow(4, 30, 4, 3);
        line(2, y0, 9, y0, Role::Input, true);
    }
};

using Drawing = std::function<void(Sketch&)>;

// Built once, on the first call, as a function-local static; the pixmap and icon functions only
// look keys up in it.
const std::map<std::string, Drawing>& drawings() {
    using R = Role;
    // Within a drawing later calls paint over earlier ones, so the order decides what lies on top.
    // The dots of LineThroughPoints sit over the result line, and the result dot of PointLinePlane
    // sits over the plane.
    static const std::map<std::string, Drawing> all{
        // Point constructions.
        {"PointMidpoint",
         [](Sketch& s) {
             s.line(5, 24, 27, 8, R::Input, true);
             s.dot(5, 24);
             s.dot(27, 8);
             s.dot(16, 16, R::Result);
         }},
        {"PointLineLine",
         [](Sketch& s) {
             s.line(3, 26, 29, 6);
             s.line(4, 6, 28, 26);
             s.dot(16, 16, R::Result);
         }},
        {"PointLinePlane",
         [](Sketch& s) {
             s.plane(16, 22, 22, 10);
             s.line(16, 3, 16, 22);
             s.line(16, 22, 16, 29, R::Input, true);
             s.dot(16, 22, R::Result);
         }},
        {"PointArcArc",
         [](Sketch& s) {
             s.circle(11, 16, 8);
             s.circle(21, 16, 8);
             // Circles of radius 8 centred 10 apart meet at x 16, at y = 16 - sqrt(64 - 25), about
             // 9.8.
             s.dot(16, 9.8, R::Result);
         }},
        {"PointArcLine",
         [](Sketch& s) {
             s.circle(16, 17, 9);
             s.line(2, 8, 30, 8);
             s.dot(11.5, 9.2, R::Result);
         }},
        {"PointProjectLine",
         [](Sketch& s) {
             s.line(3, 25, 29, 25);
             s.line(14, 7, 14, 25, R::Input, true);
             // The mark sits at the foot, between the line (+x) and the dashed drop (-y).
             s.rightAngle(14, 25, 1, 0, 0, -1);
             s.dot(14, 7);
             s.dot(14, 25, R::Result);
         }},
        {"PointProjectPlane",
         [](Sketch& s) {
             s.plane(16, 23, 22, 10);
             s.line(16, 6, 16, 23, R::Input, true);
             s.dot(16, 6);
             s.dot(16, 23, R::Result);
         }},
        // Line constructions.
        {"LineThroughPoints",
         [](Sketch& s) {
             s.line(3, 26, 29, 6, R::Result);
             s.dot(7, 22);
             s.dot(15, 18.5);
             s.dot(23, 10);
         }},
        {"LineProjectOnPlane",
         [](Sketch& s) {
             s.plane(16, 23, 26, 10);
             s.line(6, 7, 26, 13);
             // The ends of the input line drop straight down onto the plane, and the result joins
             // their feet.
             s.line(6, 7, 6, 21, R::Input, true);
             s.line(26, 13, 26, 24, R::Input, true);
             s.line(6, 21, 26, 24, R::Result);
         }},
        {"LinePlanePlane",
         [](Sketch& s) {
             s.plane(11, 16, 14, 20);
             s.plane(21, 16, 14, 20);
             s.line(16, 5, 16, 27, R::Result);
         }},
        {"LinePointNormalLine",
         [](Sketch& s) {
             s.line(3, 25, 29, 25);
             s.line(14, 4, 14, 25, R::Result);
             s.rightAngle(14, 25, 1, 0, 0, -1);
             s.dot(14, 8);
         }},
        {"LinePointNormalPlane",
         [](Sketch& s) {
             s.plane(16, 24, 22, 9);
             s.line(16, 4, 16, 24, R::Result);
             s.dot(16, 9);
         }},
        {"LinePointParallelLine",
         [](Sketch& s) {
             s.line(3, 26, 25, 12);
             s.line(7, 18, 29, 4, R::Result);
             s.dot(18, 11);
         }},
        {"LineShortest",
         [](Sketch& s) {
             s.line(3, 8, 29, 8);
             s.line(6, 29, 26, 17);
             // The result segment joins the upper line at (16, 8) to the lower one, which at x 16
             // lies at y 29 - 0.6 * 10 = 23.
             s.line(16, 8, 16, 23, R::Result);
             s.dot(16, 8);
             s.dot(16, 23);
         }},
        // Plane constructions.
        {"PlaneThroughPoints",
         [](Sketch& s) {
             s.plane(16, 17, 24, 14, R::Result);
             s.dot(9, 14);
             s.dot(22, 13);
             s.dot(15, 21);
         }},
        {"PlaneMidPoints",
         [](Sketch& s) {
             s.plane(16, 16, 12, 22, R::Result);
             s.line(4, 16, 28, 16, R::Input, true);
             s.dot(4, 16);
             s.dot(28, 16);
         }},
        {"PlaneMidLines",
         [](Sketch& s) {
             s.plane(16, 16, 12, 22, R::Result);
             s.line(5, 4, 5, 28);
             s.line(27, 4, 27, 28);
         }},
        {"PlaneMidPlanes",
         [](Sketch& s) {
             s.plane(16, 7, 20, 7);
             s.plane(16, 16, 20, 7, R::Result);
             s.plane(16, 25, 20, 7);
         }},
        {"PlanePointLine",
         [](Sketch& s) {
             s.plane(16, 17, 24, 16, R::Result);
             s.line(6, 21, 22, 21);
             s.dot(17, 12);
         }},
        {"PlanePointNormalLine",
         [](Sketch& s) {
             s.plane(16, 19, 22, 10, R::Result);
             s.line(16, 3, 16, 19);
             s.line(16, 19, 16, 30, R::Input, true);
             s.dot(16, 19);
         }},
        {"PlanePointParallelPlane",
         [](Sketch& s) {
             s.plane(15, 10, 22, 9, R::Result);
             s.plane(17, 25, 22, 9);
             s.dot(15, 10);
         }},
        {"PlaneLineParallelLine",
         [](Sketch& s) {
             s.plane(16, 14, 24, 14, R::Result);
             s.line(6, 14, 24, 14);
             s.line(6, 28, 26, 28);
         }},
        {"PlaneLineNormalPlane",
         [](Sketch& s) {
             s.plane(16, 25, 26, 8);
             s.plane(16, 14, 6, 22, R::Result);
             s.line(14, 4, 14, 25);
         }},
        // Circle constructions.
        {"CircleThroughPoints",
         [](Sketch& s) {
             s.circle(16, 16, 11, R::Result);
             // All three points lie about 11 from the centre, for example (5.7, 12.2): sqrt(10.3²
             // + 3.8²) ≈ 11.0.
             s.dot(5.7, 12.2);
             s.dot(24.4, 8.9);
             s.dot(17.9, 26.8);
         }},
        {"CircleConeRadius",
         [](Sketch& s) {
             s.cone(16, 3, 27, 12);
             // At y 17 the cone's radius is 12 * (17 - 3) / (27 - 3) = 7. Its height, 2.8, is 7 /
             // 2.5, the same flattening as the base ellipse.
             s.ring(16, 17, 7, 2.8);
             s.arrow(16, 17, 23, 17, R::Result);
         }},
        {"CircleConeApexDistance",
         [](Sketch& s) {
             s.cone(14, 4, 27, 11);
             // At y 19 the cone's radius is 11 * 15 / 23 ≈ 7.2, flattened to 2.9.
             s.ring(14, 19, 7.2, 2.9);
             s.line(15, 4, 30, 4, R::Input, true);
             s.line(22, 19, 30, 19, R::Input, true);
             // The distance from the apex's height (4) down to the ring's (19), between the two
             // dashed extension lines.
             s.dimension(28, 4, 28, 19);
         }},
        {"CircleConePlane",
         [](Sketch& s) {
             s.plane(16, 18, 24, 8);
             s.cone(16, 3, 28, 11);
             // At the plane's y 18 the cone's radius is 11 * 15 / 25 = 6.6.
             s.ring(16, 18, 6.6, 2.6);
         }},
        {"CircleConeAxis",
         [](Sketch& s) {
             s.coordinateAxis(28);
             s.cone(21, 3, 27, 10);
             // At y 15 the cone's radius is 10 * 12 / 24 = 5, flattened to 2.
             s.ring(21, 15, 5, 2);
             s.line(9, 15, 16, 15, R::Input, true);
             // The ring's height, from the tick at y 15 down to the axis zero at 28.
             s.dimension(10, 15, 10, 28);
         }},
        {"CircleSphereRadius",
         [](Sketch& s) {
             s.sphere(16, 17, 12);
             // The ring lies 7 above the centre, so its radius is sqrt(144 - 49) ≈ 9.7, and the
             // radius arrow ends at 16 + 9.7.
             s.ring(16, 10, 9.7, 3);
             s.arrow(16, 10, 25.7, 10, R::Result);
         }},
        {"CircleSphereCentreDistance",
         [](Sketch& s) {
             s.sphere(13, 18, 12);
             s.dot(13, 18);
             // 9 above the centre, a ring of radius sqrt(144 - 81) ≈ 7.9.
             s.ring(13, 9, 8, 2.6);
             s.line(13, 18, 31, 18, R::Input, true);
             s.line(21, 9, 31, 9, R::Input, true);
             s.dimension(28, 9, 28, 18);
         }},
        {"CircleSpherePlane",
         [](Sketch& s) {
             s.plane(16, 19, 28, 8);
             s.sphere(16, 15, 11);
             s.ring(16, 19, 9.8, 3);
         }},
        {"CircleSphereAxis",
         [](Sketch& s) {
             s.coordinateAxis(29);
             s.sphere(20, 14, 10);
             // 5 below the centre, a ring of radius sqrt(100 - 25) ≈ 8.7.
             s.ring(20, 19, 8.7, 2.6);
             s.line(9, 19, 12, 19, R::Input, true);
             s.dimension(10, 19, 10, 29);
         }},
        // Width constructions.
        {"WidthLinePoint",
         [](Sketch& s) {
             s.line(3, 26, 29, 26);
             s.dot(16, 6);
             // Runs from just below the point down to just above the line.
             s.dimension(16, 8, 16, 25);
         }},
        {"WidthLineLine",
         [](Sketch& s) {
             s.line(3, 6, 29, 6);
             s.line(3, 26, 29, 26);
             s.dimension(16, 7, 16, 25);
         }},
    };
    return all;
}

}  // namespace

// Returns a null pixmap for an unknown key or a size of 0 or less; MethodIcon skips those.
QPixmap MethodIconPixmap(const std::string& key, int size) {
    auto it = drawings().find(key);
    if (it == drawings().end() || size <= 0)
        return {};
    QPixmap pixmap(size, size);
    // Transparent first, so only the strokes show on any background.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps the 32-unit grid onto the pixmap: at size 48 the factor is 1.5, and a dot at (16, 16)
    // lands at (24, 24).
    painter.scale(size / 32.0, size / 32.0);
    Sketch sketch{painter};
    it->second(sketch);
    return pixmap;
}

// For an unknown key every pixmap is null, so the icon stays empty.
QIcon MethodIcon(const std::string& key) {
    QIcon icon;
    // Nine sizes, so Qt can pick a pixmap close to the size it is shown at instead of scaling one
    // far.
    for (int size : {16, 24, 32, 40, 48, 64, 96, 128, 160})
        if (QPixmap p = MethodIconPixmap(key, size); !p.isNull())
            icon.addPixmap(p);
    return icon;
}

}  // namespace quorbel
