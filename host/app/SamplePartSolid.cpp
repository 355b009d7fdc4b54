/*
 * Builds the mesh the 3D view draws from the nominal geometry in SamplePart's element table, so
 * the drawn body lies where the simulated probe samples. Each recess records an Opening in the top
 * face and adds a wall and a floor. The boss and the dome are added as surfaces above Top.
 * Surfaces come from functions of (u, v): around turns u into a fraction of a full turn, and v
 * moves between the surface's two edges.
 */
#include "SamplePartSolid.h"

#include <cmath>
#include <numbers>

#include "SamplePart.h"
#include "geometry/EigenVector.h"

namespace quorbel {

namespace {

using Eigen::Vector3d;
constexpr double Pi = std::numbers::pi;
// Heights are measured from the block's bottom at z = 0. Recesses go down from Top, and the boss
// and dome rise above it.
constexpr double Top = 30;        // mm, the block's top face
constexpr int Round = 48;         // steps around a round element
constexpr double BoreDepth = 15;  // the bores are blind
constexpr double PocketDepth = 5;
constexpr double SlotDepth = 6;
constexpr double BossHeight = 13;

// The name must be in SamplePart's element table; element returns null otherwise.
Vector3d truthOf(const char* element) {
    return toEigen(SamplePart::element(element)->truth.position);
}

double radiusOf(const char* element) {
    return SamplePart::element(element)->truth.diameter / 2;
}

// Gives the point at fraction u of a turn on the ellipse about c with X semi-axis a and Y
// semi-axis b, at height z. The z of c is not used. For example, u = 0.25 gives (c.x, c.y + b).
Vector3d around(const Vector3d& c, double a, double b, double u, double z) {
    return {c.x() + a * std::cos(2 * Pi * u), c.y() + b * std::sin(2 * Pi * u), z};
}

// A round or elliptic recess from the top face down to its floor.
void addRecess(PartMesh& m, const Vector3d& c, double a, double b, double depth) {
    m.openings.push_back({Opening::Kind::Ellipse, c.x(), c.y(), a, b});
    // The wall runs from Top at v = 0 down to the floor at v = 1. The floor then grows from its
    // centre at v = 0 to the full outline at v = 1.
    m.addSurface(Round, 1, [&](double u, double v) { return around(c, a, b, u, Top - depth * v); });
    m.addSurface(Round, 1,
                 [&](double u, double v) { return around(c, a * v, b * v, u, Top - depth); });
}

}  // namespace

PartMesh SamplePartSolid() {
    PartMesh m;
    m.addBox({0, 0, 0}, {120, 80, Top}, true);

    // Bore 2 has no element of its own, so it takes Bore 1's radius at (25, 40).
    for (const Vector3d& bore : {truthOf("Bore 1"), Vector3d(25, 40, Top)})
        addRecess(m, bore, radiusOf("Bore 1"), radiusOf("Bore 1"), BoreDepth);
    const Geometry& pocket = SamplePart::element("Pocket")->truth;
    addRecess(m, truthOf("Pocket"), pocket.diameter / 2, pocket.diameter2 / 2, PocketDepth);

    // The cone seat narrows from the top face to its apex.
    const Vector3d apex = truthOf("Cone seat");
    // The seat's top radius comes from the apex height and the half angle, converted from degrees.
    // With the apex at z = 20 and an angle of 90 degrees, (30 - 20) * tan 45° gives 10 mm.
    const double seat = (Top - apex.z()) *
                        std::tan(SamplePart::element("Cone seat")->truth.coneAngle / 2 * Pi / 180);
    m.openings.push_back({Opening::Kind::Ellipse, apex.x(), apex.y(), seat, seat});
    // Runs from the apex (v = 0, radius 0) up to the seat's rim on the top face (v = 1).
    m.addSurface(Round, 4, [&](double u, double v) {
        return around(apex, seat * v, seat * v, u, apex.z() + (Top - apex.z()) * v);
    });

    // The slot between its two flanks, 10 mm apart.
    const Vector3d slot(60, 70, Top);
    // A slot 30 x 10 mm and 6 mm deep, with x from 45 to 75 and y from 65 to 75. Its walls lie at
    // the flanks that config samples at y = 65 and y = 75.
    const double halfLength = 15, halfWidth = 5, floor = Top - SlotDepth;
    m.openings.push_back({Opening::Kind::Rectangle, slot.x(), slot.y(), halfLength, halfWidth});
    const double x0 = slot.x() - halfLength, x1 = slot.x() + halfLength;
    const double y0 = slot.y() - halfWidth, y1 = slot.y() + halfWidth;
    // Adds the floor, then the two long walls, then the two end walls.
    m.addQuad({x0, y0, floor}, {x1, y0, floor}, {x1, y1, floor}, {x0, y1, floor});
    m.addQuad({x0, y0, floor}, {x1, y0, floor}, {x1, y0, Top}, {x0, y0, Top});
    m.addQuad({x0, y1, floor}, {x1, y1, floor}, {x1, y1, Top}, {x0, y1, Top});
    m.addQuad({x0, y0, floor}, {x0, y1, floor}, {x0, y1, Top}, {x0, y0, Top});
    m.addQuad({x1, y0, floor}, {x1, y1, floor}, {x1, y1, Top}, {x1, y0, Top});

    // The boss on the top face, and the dome: a cap of its sphere above the face.
    const Vector3d boss = truthOf("Boss");
    // The boss's Z in the table is not used: its wall rises BossHeight from Top, and a disc closes
    // it.
    const double r = radiusOf("Boss");
    m.addSurface(Round, 1,
                 [&](double u, double v) { return around(boss, r, r, u, Top + BossHeight * v); });
    m.addSurface(Round, 1, [&](double u, double v) {
        return around(boss, r * v, r * v, u, Top + BossHeight);
    });
    const Vector3d dome = truthOf("Dome");
    const double radius = radiusOf("Dome");
    // The polar angle at which the dome's sphere meets the top face. A centre at z 22 with radius
    // 15 gives acos(8 / 15), about 58 degrees, and a rim radius of about 12.7 mm. The centre must
    // lie within one radius of Top, or acos has no real value.
    const double rim = std::acos((Top - dome.z()) / radius);
    m.addSurface(Round, 12, [&](double u, double v) {
        const double polar = rim * v;
        return around(dome, radius * std::sin(polar), radius * std::sin(polar), u,
                      dome.z() + radius * std::cos(polar));
    });
    return m;
}

}  // namespace quorbel
