#include "Construction.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace quorbel {

namespace {

struct Entry {
    const char* mnemonic;
    ConstructionKind kind;
};

// Codes: 1 point, 2 plane, 3 line, 4 circle, 7 sphere, 10 cylinder, 13 cone, 16 ellipse,
// 20 width (the first code of each group).
const Entry Constructions[] = {
    {"BS", {7, true, 4}}, {"BI", {10, true, 5}}, {"BD", {16, true, 5}}, {"BK", {13, true, 6}},
    {"B3", {3, true, 2}}, {"BP", {2, true, 3}},  {"BC", {4, true, 3}},  {"PT", {1}},
    {"FI", {1}},          {"PL", {3}},           {"NL", {3}},           {"NP", {2}},
    {"PP", {2}},          {"KK", {4}},           {"WB", {20}},
};

bool isRound(int16_t type) {
    return type >= 4 && type <= 18;
}

double distance(const Vector3& a, const Vector3& b) {
    double sum = 0;
    for (int i = 0; i < 3; ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(sum);
}

Vector3 centroid(const std::vector<Feature>& inputs) {
    Vector3 c{0, 0, 0};
    for (const Feature& f : inputs)
        for (int i = 0; i < 3; ++i) c[i] += f.geometry.position[i] / double(inputs.size());
    return c;
}

}  // namespace

std::optional<ConstructionKind> constructionFor(std::string_view mnemonic) {
    for (const Entry& e : Constructions)
        if (mnemonic == e.mnemonic)
            return e.kind;
    return std::nullopt;
}

Geometry constructGeometry(int16_t type, const std::vector<Feature>& inputs) {
    Geometry g;
    if (inputs.empty())
        return g;
    g.position = centroid(inputs);
    g.thirdPosition = g.position;
    g.direction = inputs.front().geometry.direction;
    if (type == 20 && inputs.size() >= 2) {
        g.diameter = distance(inputs[0].geometry.position, inputs[1].geometry.position);
    } else if (isRound(type) && inputs.size() >= 2) {
        double sum = 0, least = HUGE_VAL;
        for (const Feature& f : inputs) {
            double d = distance(f.geometry.position, g.position);
            sum += d;
            least = std::min(least, d);
        }
        g.diameter = 2 * sum / double(inputs.size());
        g.diameter2 = 2 * least;
    } else {
        g.diameter = inputs.front().geometry.diameter;
        g.diameter2 = inputs.front().geometry.diameter2;
    }
    return g;
}

void fillActuals(const Feature& feature, double (&actuals)[18]) {
    const Geometry& g = feature.geometry;
    std::fill(std::begin(actuals), std::end(actuals), 0.0);
    for (int i = 0; i < 3; ++i) {
        actuals[2 + i] = g.position[i];    // X, Y, Z
        actuals[14 + i] = g.direction[i];  // I, J, K
    }
    actuals[5] = g.diameter;
    actuals[6] = g.diameter / 2;
    actuals[7] = g.offset;
    if (feature.type >= 20 && feature.type <= 22)
        actuals[8] = g.diameter;  // a width's distance
    if (feature.type >= 16 && feature.type <= 18)
        actuals[17] = g.diameter2;
}

}  // namespace quorbel
