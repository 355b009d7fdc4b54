#pragma once

#include <string>
#include <utility>

#include "Feature.h"

namespace quorbel {

// What a fit or a construction gives: the new feature's geometry, or the reason why the inputs
// admit no such feature (parallel lines, a plane that misses a sphere, too few points ...).
struct GeometryResult {
    bool ok = false;
    Geometry geometry;
    std::string reason;

    static GeometryResult success(Geometry g) { return {true, std::move(g), {}}; }
    static GeometryResult refusal(std::string why) { return {false, {}, std::move(why)}; }
};

}  // namespace quorbel
