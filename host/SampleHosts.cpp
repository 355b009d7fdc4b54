/*
 * Builds sample host configurations: bare named points, and a host that constructs a sphere from
 * six of them with fixed actual values.
 */
#include "SampleHosts.h"

namespace quorbel {

std::vector<Feature> namedPoints(int count) {
    std::vector<Feature> points;
    // Counting down puts the highest number first; for example, count 3 gives PNT3, PNT2, PNT1.
    for (int i = count; i >= 1; --i) {
        Feature point;
        point.name = "PNT" + std::to_string(i);
        points.push_back(point);
    }
    return points;
}

HostConfig sphereFromSixPoints(const std::string& programInformationFile) {
    HostConfig config;
    config.features = namedPoints(6);
    // The points carry no geometry: the sphere's actual values are given.
    config.refusesImpossibleGeometry = false;
    config.constructedActuals = {{2, 10.0213}, {3, -4.9987}, {4, 25.0049}, {5, 24.9968}};
    config.programInformationFile = programInformationFile;
    return config;
}

}  // namespace quorbel
