/*
 * Simulates the demo's sample part for the host. A static table of probeable elements pairs each
 * element's nominal shape with a sampler call. config builds the starting feature list by
 * sampling, fitting and coding points. probe turns one sampling run into named point features.
 * measure and codeFor answer the HostPart queries. All of these draw their points from the one
 * Sampler member built from the seed. Round features get their inner or outer code by matching the
 * fitted position against the RoundElements axes.
 */
#include "SamplePart.h"

#include <cmath>
#include <numbers>
#include <set>

#include "Construction.h"
#include "geometry/EigenVector.h"
#include "geometry/PairConstruction.h"
#include "select/FeatureTypeCodes.h"

namespace quorbel {

namespace {

using Eigen::Vector3d;
// The cone sampler takes its angle in radians, so the seat's 90 degrees is passed as Pi / 2.
constexpr double Pi = std::numbers::pi;
// The sample's feature codes: the first code of each group.
constexpr int16_t Point = ftype::Point, Plane = ftype::Plane, Line = ftype::Line,
                  Circle = ftype::CircleInner, Sphere = ftype::SphereInner,
                  Cylinder = ftype::CylinderInner, Cone = ftype::ConeInner,
                  Ellipse = ftype::EllipseInner, Width = ftype::Width;

// Nominal geometry. thirdPosition repeats position, and any field not passed stays 0, so a plane
// or a line carries no diameter.
Geometry shape(Vector3 position, Vector3 direction, double diameter = 0, double diameter2 = 0,
               double coneAngle = 0) {
    Geometry g;
    g.position = position;
    g.thirdPosition = position;
    g.direction = direction;
    g.diameter = diameter;
    g.diameter2 = diameter2;
    g.coneAngle = coneAngle;
    return g;
}

// Everything below is in mm, with the origin at the block's front left bottom corner.
std::vector<PartElement> makeElements() {
    // Built once through elements(). Each entry holds a name, the code a fit through its points
    // uses, the nominal shape and the sampler call that probes it. Of the two bores only Bore 1 is
    // listed, so every circle measurement without aim uses it. SamplePartSolid draws from the
    // truth fields, so they must keep matching the sampled shapes.
    return {
        {"Dome", Sphere, shape({60, 40, 22}, {0, 0, 1}, 30),
         [](Sampler& s) {
             return s.sphere({60, 40, 22}, 15, {0, 0, 1}, 0.9, 8);
         }},
        {"Boss", Cylinder, shape({95, 20, 37.5}, {0, 0, 1}, 20),
         [](Sampler& s) {
             return s.cylinder({95, 20, 32}, {0, 0, 1}, 10, 0, 11, 3, 4);
         }},
        {"Cone seat", Cone, shape({95, 60, 20}, {0, 0, 1}, 0, 0, 90),
         [](Sampler& s) {
             // The angle in radians here matches the 90 degrees of the truth geometry, which holds
             // degrees.
             return s.cone({95, 60, 20}, {0, 0, 1}, Pi / 2, 4, 9, 3, 4);
         }},
        {"Pocket", Ellipse, shape({22, 62, 30}, {0, 0, 1}, 24, 14),
         [](Sampler& s) {
             return s.ellipse({22, 62, 30}, {0, 0, 1}, {1, 0, 0}, 12, 7, 8);
         }},
        {"Bore 1", Circle, shape({25, 20, 25}, {0, 0, 1}, 12),
         [](Sampler& s) {
             return s.circle({25, 20, 25}, {0, 0, 1}, 6, 8);
         }},
        {"Top face", Plane, shape({60, 40, 30}, {0, 0, 1}),
         [](Sampler& s) {
             return s.plane({60, 40, 30}, {0, 0, 1}, 20, 6);
         }},
        {"Front edge", Line, shape({10, 0, 20}, {1, 0, 0}),
         [](Sampler& s) {
             return s.line({10, 0, 20}, {1, 0, 0}, 100, 5);
         }},
    };
}

// Builds a Feature from a name, a code and a geometry; its other fields keep their defaults.
Feature named(std::string name, int16_t type, Geometry g) {
    Feature f;
    f.name = std::move(name);
    f.type = type;
    f.geometry = g;
    return f;
}

// A feature measured by probing a shape and fitting the points, as the host's own measuring
// would give it.
Feature measured(std::string name, int16_t type, const PointSet& points) {
    // Each sampled point becomes an unnamed Point feature, as in measure. Only the fitted geometry
    // is kept.
    std::vector<Feature> inputs;
    for (const Vector3d& p : points)
        inputs.push_back(named("", Point, shape(fromEigen(p), {0, 0, 1})));
    return named(std::move(name), type, fitThrough(type, inputs).geometry);
}

// The round elements by their axis and side: a feature of a round group whose position lies
// on one of these axes belongs to that element.
struct RoundElement {
    double x, y;  // the axis, parallel to Z
    bool inner;
};
// Bore 2 at (25, 40) has no PartElement. It is listed so that CIR2, which config measures there,
// gets the inner code. codeFor takes the first axis that matches.
const RoundElement RoundElements[] = {
    {60, 40, false},  // dome
    {95, 20, false},  // boss
    {95, 60, true},   // cone seat
    {22, 62, true},   // pocket
    {25, 20, true},   // bore 1
    {25, 40, true},   // bore 2
};
// A fitted position counts as on an axis when its XY distance from that axis is below this value;
// its Z is ignored.
constexpr double OnAxis = 1.0;  // mm

// The first code of a round group (circle, sphere, cylinder, cone, ellipse), or 0.
int16_t roundGroup(int16_t type) {
    // Round codes come in consecutive threes per group: first the inner code, then the code for no
    // matching axis, then the outer code. Integer division rounds the offset down to its group's
    // start; CircleInner + 4 gives 4 / 3 * 3 = 3, so the result is CircleInner + 3.
    constexpr int16_t first = ftype::CircleInner;
    return type >= first && type <= ftype::EllipseOuter ? int16_t(first + (type - first) / 3 * 3)
                                                        : int16_t(0);
}

bool sameKind(int16_t a, int16_t b) {
    // Non-round codes match only themselves, because roundGroup gives 0 for them. Any two codes of
    // one round group match.
    return a == b || (roundGroup(a) != 0 && roundGroup(a) == roundGroup(b));
}

}  // namespace

SamplePart::SamplePart(uint32_t seed) : sampler_(seed, ProbeNoise) {}

const std::vector<PartElement>& SamplePart::elements() {
    // A function-local static is built once, on first use, and never moved. The pointers that
    // element returns and aim stores therefore stay valid for the rest of the program.
    static const std::vector<PartElement> all = makeElements();
    return all;
}

// Exact, case-sensitive match on the name; returns null when no element has that name.
const PartElement* SamplePart::element(const std::string& name) {
    for (const PartElement& e : elements())
        if (e.name == name)
            return &e;
    return nullptr;
}

std::vector<Feature> SamplePart::probe(const PartElement& e,
                                       const std::function<bool(const std::string&)>& nameTaken) {
    std::vector<Feature> out;
    std::set<std::string> given;
    // Numbering restarts at 1 on every call. It skips any name that nameTaken reports or that this
    // call has already given out: with PNT1 and PNT2 taken, three points get PNT3, PNT4 and PNT5.
    int number = 1;
    for (const Vector3d& p : e.probe(sampler_)) {
        std::string name;
        do name = "PNT" + std::to_string(number++);
        while (nameTaken(name) || given.count(name));
        given.insert(name);
        out.push_back(named(name, Point, shape(fromEigen(p), {0, 0, 1})));
    }
    return out;
}

const PartElement* SamplePart::elementToMeasure(int16_t type) const {
    // The aimed element serves a Point request and any request of its fit type's kind. Otherwise
    // the first element of the requested kind in table order is used. With no aim, a Point request
    // finds nothing, because no element fits a point.
    if (aimed_ && (type == Point || sameKind(type, aimed_->fitType)))
        return aimed_;
    for (const PartElement& e : elements())
        if (sameKind(type, e.fitType))
            return &e;
    return nullptr;
}

std::optional<Geometry> SamplePart::measure(int16_t type) {
    const PartElement* e = elementToMeasure(type);
    if (!e)
        return std::nullopt;
    // Each call makes a fresh sampling run.
    const PointSet points = e->probe(sampler_);
    if (points.empty())
        return std::nullopt;
    // A point measurement is the first sampled point, without a fit.
    if (type == Point)
        return shape(fromEigen(points.front()), {0, 0, 1});
    std::vector<Feature> inputs;
    for (const Vector3d& p : points)
        inputs.push_back(named("", Point, shape(fromEigen(p), {0, 0, 1})));
    // The fit uses the element's own fit type rather than the requested code, so any code of the
    // same round group gives the same shape.
    const GeometryResult fit = fitThrough(e->fitType, inputs);
    if (!fit.ok)
        return std::nullopt;
    return fit.geometry;
}

// Non-round codes come back unchanged. A round code becomes the group's first code when its
// position lies on an inner element's axis, the third code on an outer one's, and the second code
// on none. A cylinder fitted at about (95, 20) matches the boss and gets Cylinder + 2.
int16_t SamplePart::codeFor(int16_t type, const Geometry& g) const {
    const int16_t group = roundGroup(type);
    if (group == 0)
        return type;
    for (const RoundElement& e : RoundElements)
        if (std::hypot(g.position[0] - e.x, g.position[1] - e.y) < OnAxis)
            return int16_t(e.inner ? group : group + 2);
    return int16_t(group + 1);
}

HostConfig SamplePart::config() {
    Sampler& s = sampler_;
    // Measured oldest first, in this order; the sequence handed to the host is reversed at the
    // end.
    std::vector<Feature> oldestFirst = {
        measured("PLN1", Plane, s.plane({60, 40, 30}, {0, 0, 1}, 100, 9)),
        measured("PLN2", Plane, s.plane({60, 0, 15}, {0, -1, 0}, 25, 9)),
        measured("PLN3", Plane, s.plane({0, 40, 15}, {-1, 0, 0}, 25, 9)),
        measured("LIN1", Line, s.line({10, 0, 20}, {1, 0, 0}, 100, 6)),
        measured("LIN2", Line, s.line({0, 10, 20}, {0, 1, 0}, 60, 6)),
        measured("CIR1", Circle, s.circle({25, 20, 25}, {0, 0, 1}, 6, 8)),
        measured("CIR2", Circle, s.circle({25, 40, 25}, {0, 0, 1}, 6, 8)),
        measured("CYL1", Cylinder, s.cylinder({95, 20, 32}, {0, 0, 1}, 10, 0, 11, 3, 8)),
        measured("CON1", Cone, s.cone({95, 60, 20}, {0, 0, 1}, Pi / 2, 4, 9, 3, 8)),
        measured("SPH1", Sphere, s.sphere({60, 40, 22}, 15, {0, 0, 1}, 0.9, 12)),
        measured("ELL1", Ellipse, s.ellipse({22, 62, 30}, {0, 0, 1}, {1, 0, 0}, 12, 7, 12)),
    };
    // The slot: its two flanks, 10 mm apart, give its width.
    const Feature flankA = measured("", Line, s.line({45, 75, 27}, {1, 0, 0}, 30, 5));
    // The flanks are unnamed and only feed the pair construction; they are not added as features.
    const Feature flankB = measured("", Line, s.line({45, 65, 27}, {1, 0, 0}, 30, 5));
    oldestFirst.push_back(named("WID1", Width, constructFromPair("WB", flankA, flankB).geometry));

    // Each round feature takes its inner or outer code from where its fit landed.
    for (Feature& f : oldestFirst) f.type = codeFor(f.type, f.geometry);

    HostConfig config;
    // Captures oldestFirst by reference, so each probe run also avoids the names the earlier runs
    // added.
    auto taken = [&](const std::string& name) {
        for (const Feature& f : oldestFirst)
            if (f.name == name)
                return true;
        return false;
    };
    // Each name must exist in the element table, because element's result is dereferenced without
    // a check.
    for (const char* name : {"Front edge", "Top face", "Pocket", "Cone seat", "Boss", "Dome"})
        for (Feature& f : probe(*element(name), taken)) oldestFirst.push_back(std::move(f));
    // Stored newest first, so the dome's points lead and PLN1 comes last.
    config.features.assign(oldestFirst.rbegin(), oldestFirst.rend());
    // Counts every feature: measured, constructed and probed.
    config.lastSequenceNumber = static_cast<int16_t>(oldestFirst.size());
    return config;
}

HostConfig SamplePartConfig() {
    // Uses a temporary part with the default seed.
    return SamplePart().config();
}

}  // namespace quorbel
