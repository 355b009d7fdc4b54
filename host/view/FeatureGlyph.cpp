/*
 * Builds the display glyph of a feature: polylines for its outline, triangles for its shaded
 * surface, marker points, and an anchor point. glyphFor chooses the shape from the feature type
 * and its geometry, builds a frame u, v square to the feature's direction, and calls helpers that
 * append rings, disks, walls, sphere bands and width marks to the glyph. Sizes that the geometry
 * does not give, such as the length of a line or the side of a plane, come from the GlyphExtent.
 * vertices flattens all of it into one list of points.
 */
#include "FeatureGlyph.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/EigenVector.h"
#include "geometry/FeatureShape.h"

namespace quorbel {

namespace {

using Eigen::Vector3d;
constexpr double Pi = std::numbers::pi;
constexpr int RingSteps = 64;
constexpr int WallSteps = 32;
constexpr int Generators = 8;
constexpr double Least = 1e-9;

Vector3d unit(const Vector3& v, const Vector3d& fallback = Vector3d::UnitZ()) {
    const Vector3d d = toEigen(v);
    // A direction shorter than Least has no usable orientation and is replaced by the fallback, +Z
    // unless the caller gives another.
    return d.norm() > Least ? Vector3d(d.normalized()) : fallback;
}

// A point on the ellipse of semi-axes a along u and b along v about the centre.
Vector3d onEllipse(const Vector3d& c, const Vector3d& u, const Vector3d& v, double a, double b,
                   double t) {
    return c + u * (a * std::cos(t)) + v * (b * std::sin(t));
}

FeatureGlyph::Polyline ring(const Vector3d& c, const Vector3d& u, const Vector3d& v, double a,
                            double b) {
    FeatureGlyph::Polyline out;
    // RingSteps + 1 points, the last equal to the first, close the ring.
    for (int i = 0; i <= RingSteps; ++i)
        out.push_back(onEllipse(c, u, v, a, b, 2 * Pi * i / RingSteps));
    return out;
}

void addDisk(FeatureGlyph& g, const Vector3d& c, const Vector3d& u, const Vector3d& v, double a,
             double b) {
    g.lines.push_back(ring(c, u, v, a, b));
    // The disk is a fan of RingSteps triangles from the centre to consecutive ring points.
    for (int i = 0; i < RingSteps; ++i)
        g.faces.push_back({c, onEllipse(c, u, v, a, b, 2 * Pi * i / RingSteps),
                           onEllipse(c, u, v, a, b, 2 * Pi * (i + 1) / RingSteps)});
    g.points.push_back(c);
}

// The wall between two rings about one axis (a cylinder, or a cone when one radius is 0).
void addWall(FeatureGlyph& g, const Vector3d& base, const Vector3d& axis, double height, double r0,
             double r1) {
    Vector3d u, v;
    orthonormalFrame(axis, u, v);
    const Vector3d top = base + axis * height;
    // A radius of 0 is the apex of a cone: it gets no ring, and the generators and wall triangles
    // meet at that point.
    if (r0 > 0)
        g.lines.push_back(ring(base, u, v, r0, r0));
    if (r1 > 0)
        g.lines.push_back(ring(top, u, v, r1, r1));
    // Generators straight lines from ring to ring outline the wall between the rings.
    for (int i = 0; i < Generators; ++i) {
        const double t = 2 * Pi * i / Generators;
        g.lines.push_back({onEllipse(base, u, v, r0, r0, t), onEllipse(top, u, v, r1, r1, t)});
    }
    for (int i = 0; i < WallSteps; ++i) {
        const double t0 = 2 * Pi * i / WallSteps, t1 = 2 * Pi * (i + 1) / WallSteps;
        const Vector3d a = onEllipse(base, u, v, r0, r0, t0), b = onEllipse(base, u, v, r0, r0, t1);
        const Vector3d c = onEllipse(top, u, v, r1, r1, t1), d = onEllipse(top, u, v, r1, r1, t0);
        // Each of the WallSteps segments is a quad split into two triangles.
        g.faces.push_back({a, b, c});
        g.faces.push_back({a, c, d});
    }
}

void addSphere(FeatureGlyph& g, const Vector3d& c, const Vector3d& pole, double r) {
    Vector3d u, v;
    orthonormalFrame(pole, u, v);
    g.lines.push_back(ring(c, u, v, r, r));
    // Three great circles: the equator square to the pole and two meridians through it.
    g.lines.push_back(ring(c, u, pole, r, r));
    g.lines.push_back(ring(c, v, pole, r, r));
    constexpr int Bands = 12;
    auto at = [&](int i, int j) {
        // i runs the polar angle from the pole (0) to the opposite pole (Bands) and j goes around
        // in WallSteps steps; the first and last rows collapse to a pole point, so one triangle of
        // each pair there has zero area.
        const double polar = Pi * i / Bands, around = 2 * Pi * j / WallSteps;
        return Vector3d(c + pole * (r * std::cos(polar)) +
                        (u * std::cos(around) + v * std::sin(around)) * (r * std::sin(polar)));
    };
    for (int i = 0; i < Bands; ++i)
        for (int j = 0; j < WallSteps; ++j) {
            g.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            g.faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    g.points.push_back(c);
}

// The direction across a width, square to its flanks: the horizontal one where there is one.
Vector3d across(const Vector3d& along) {
    // Crossing with +Z gives a horizontal direction square to along; when along is vertical,
    // within 1e-6, +X is used instead.
    const Vector3d h = along.cross(Vector3d::UnitZ());
    return h.norm() > 1e-6 ? Vector3d(h.normalized())
                           : Vector3d(along.cross(Vector3d::UnitX()).normalized());
}

void addWidth(FeatureGlyph& g, const Vector3d& p, const Vector3d& along, double width,
              double length) {
    // n is half the width across and half is half the shown length along, so the flanks run
    // through p - n and p + n.
    const Vector3d n = across(along) * (width / 2), half = along * (length / 2);
    g.lines.push_back({p - n - half, p - n + half});
    g.lines.push_back({p + n - half, p + n + half});
    g.lines.push_back({p - n, p + n});  // the dimension line
    // Arrowheads at both flanks, a quarter of the width long at most.
    const double head = std::min(width / 4, 2.0);
    const Vector3d back = across(along) * head, side = along * (head / 2);
    // Each head has its tip on a flank and its barbs back toward the centre, so the arrows point
    // outwards.
    g.lines.push_back({p - n + back + side, p - n, p - n + back - side});
    g.lines.push_back({p + n - back + side, p + n, p + n - back - side});
    // Two triangles fill the strip between the flanks.
    g.faces.push_back({p - n - half, p - n + half, p + n + half});
    g.faces.push_back({p - n - half, p + n + half, p + n - half});
}

}  // namespace

std::vector<Eigen::Vector3d> FeatureGlyph::vertices() const {
    // Points first, then every polyline vertex, then three per triangle; a point shared by several
    // parts appears once for each.
    std::vector<Vector3d> out(points);
    for (const Polyline& l : lines) out.insert(out.end(), l.begin(), l.end());
    for (const Triangle& t : faces) out.insert(out.end(), t.begin(), t.end());
    return out;
}

FeatureGlyph glyphFor(const Feature& f, const GlyphExtent& extent) {
    FeatureGlyph g;
    g.name = f.name;
    g.type = f.type;
    const Geometry& geo = f.geometry;
    const Vector3d p = toEigen(geo.position);
    const Vector3d d = unit(geo.direction);
    g.anchor = p;
    Vector3d u, v;
    orthonormalFrame(d, u, v);
    // abs makes a negative diameter count by its size.
    const double r = std::abs(geo.diameter) / 2;
    // Type 3 is drawn as a segment extent.line long centred on the position, with the anchor at
    // its forward end; type 2 as a square extent.plane on a side.
    if (f.type == 3) {
        g.lines.push_back({p - d * (extent.line / 2), p + d * (extent.line / 2)});
        g.anchor = p + d * (extent.line / 2);
    } else if (f.type == 2) {
        const double s = extent.plane / 2;
        const Vector3d c0 = p - u * s - v * s, c1 = p + u * s - v * s, c2 = p + u * s + v * s,
                       c3 = p - u * s + v * s;
        g.lines.push_back({c0, c1, c2, c3, c0});
        // The normal is drawn a sixth of the side long.
        g.lines.push_back({p, p + d * (s / 3)});  // the normal
        g.faces.push_back({c0, c1, c2});
        g.faces.push_back({c0, c2, c3});
        g.anchor = c2;
    } else if (isCircle(f.type) && r > 0) {
        addDisk(g, p, u, v, r, r);
        g.anchor = p + u * r;
    } else if (isEllipse(f.type) && r > 0) {
        // The major axis towards the end of the major semi-axis, square to the normal.
        Vector3d major = toEigen(geo.thirdPosition) - p;
        major -= d * major.dot(d);
        const Vector3d mu = major.norm() > Least ? Vector3d(major.normalized()) : u;
        addDisk(g, p, mu, d.cross(mu), r, std::abs(geo.diameter2) / 2);
        g.anchor = p + mu * r;
    } else if (isSphere(f.type) && r > 0) {
        addSphere(g, p, d, r);
        g.anchor = p + d * r;
    } else if (isCylinder(f.type) && r > 0) {
        // A step cylinder runs to its far end; a fitted one is shown as long as it is wide,
        // centred on its position.
        const Vector3d far = toEigen(geo.thirdPosition);
        // run is the signed distance of the far end along the axis, so a far end behind the
        // position draws the wall backwards from it.
        const double run = (far - p).dot(d);
        if (std::abs(run) > Least)
            addWall(g, p, d, run, r, r);
        else
            addWall(g, p - d * r * 0.6, d, r * 1.2, r, r);
        g.anchor = p + u * r;
    } else if (isCone(f.type) && geo.coneAngle > 0 && geo.coneAngle < 180) {
        // From the apex past the height the cone was measured at.
        const double taper = std::tan(geo.coneAngle / 2 * Pi / 180);
        double height = (toEigen(geo.thirdPosition) - p).dot(d);
        if (height <= Least)
            height = r > 0 ? r / taper : extent.line / 4;
        height *= 1.4;
        addWall(g, p, d, height, 0, taper * height);
        g.points.push_back(p);
        // The anchor sits on the rim of the open end.
        g.anchor = p + d * height + u * (taper * height);
    } else if (isWidth(f.type)) {
        addWidth(g, p, d, std::abs(geo.width), extent.width);
        // The anchor sits at the end of the shown length along d.
        g.anchor = p + d * (extent.width / 2);
    } else {
        g.points.push_back(p);
    }
    return g;
}

}  // namespace quorbel
