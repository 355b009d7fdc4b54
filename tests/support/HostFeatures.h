#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Feature.h"

// Features for the reference host's feature list, as the tests give them.
namespace quorbel::test {

// A feature by name and type code, with the geometry a test needs (none by default).
inline Feature MakeFeature(std::string name, int16_t type, Vector3 position = {0, 0, 0},
                           Vector3 direction = {0, 0, 1}, double diameter = 0,
                           double coneAngle = 0) {
    Feature f;
    f.name = std::move(name);
    f.type = type;
    f.geometry.position = position;
    f.geometry.direction = direction;
    f.geometry.diameter = diameter;
    f.geometry.coneAngle = coneAngle;
    return f;
}

inline Feature MakePoint(std::string name, Vector3 position = {0, 0, 0}) {
    return MakeFeature(std::move(name), 1, position);
}

// Six points measured on a sphere of diameter 10 around (10, 0, 0), newest first.
inline std::vector<Feature> MeasuredSpherePoints() {
    return {MakePoint("PNT6", {10, 0, -5}), MakePoint("PNT5", {10, 0, 5}),
            MakePoint("PNT4", {10, -5, 0}), MakePoint("PNT3", {10, 5, 0}),
            MakePoint("PNT2", {5, 0, 0}),   MakePoint("PNT1", {15, 0, 0})};
}

// `count` features without geometry, newest (highest number) first: P6, P5, ... P1.
inline std::vector<Feature> NumberedFeatures(int count, const std::string& prefix = "P",
                                             int16_t type = 1) {
    std::vector<Feature> features;
    for (int i = count; i >= 1; --i)
        features.push_back(MakeFeature(prefix + std::to_string(i), type));
    return features;
}

// The same on a cone, a turn of 72 degrees apart: any run of them makes a sphere, cylinder,
// ellipse or cone the host can compute.
inline std::vector<Feature> PointsOnACone(int count, const std::string& prefix = "P",
                                          int16_t type = 1) {
    std::vector<Feature> features = NumberedFeatures(count, prefix, type);
    for (Feature& f : features) {
        const int i = std::stoi(f.name.substr(prefix.size()));
        f.geometry.position = {(5 + i) * std::cos(1.2566 * i), (5 + i) * std::sin(1.2566 * i),
                               5.0 + i};
    }
    return features;
}

}  // namespace quorbel::test
