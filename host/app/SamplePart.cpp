#include "SamplePart.h"

namespace quorbel {

namespace {

Feature feature(const char* name, int16_t type, Vector3 position, Vector3 direction = {0, 0, 1},
                double diameter = 0) {
    Feature f;
    f.name = name;
    f.type = type;
    f.geometry.position = position;
    f.geometry.direction = direction;
    f.geometry.diameter = diameter;
    return f;
}

}  // namespace

HostConfig SamplePartConfig() {
    constexpr int16_t Point = 1, Plane = 2, Line = 3, Circle = 4;
    HostConfig config;
    // Newest first: six points on a sphere of radius 25 around (100, 50, 20).
    config.features = {
        feature("PNT6", Point, {100, 50, 45}),
        feature("PNT5", Point, {100, 25, 20}),
        feature("PNT4", Point, {75, 50, 20}),
        feature("PNT3", Point, {100, 75, 20}),
        feature("PNT2", Point, {125, 50, 20}),
        feature("PNT1", Point, {117.68, 67.68, 20}),
        feature("CIR2", Circle, {40, 40, 0}, {0, 0, 1}, 12),
        feature("CIR1", Circle, {40, 10, 0}, {0, 0, 1}, 12),
        feature("LIN1", Line, {0, 0, 0}, {1, 0, 0}),
        feature("PLN2", Plane, {0, 0, 0}, {1, 0, 0}),
        feature("PLN1", Plane, {0, 0, 0}, {0, 0, 1}),
    };
    config.lastSequenceNumber = 11;
    return config;
}

}  // namespace quorbel
