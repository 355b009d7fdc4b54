#pragma once

#include <cstdint>
#include <optional>

#include "Feature.h"

namespace quorbel {

// What a host knows of the part on its machine, when it has one (the demo's sample part):
// its measuring probes the part, and a constructed feature takes the type code of the element
// it lies on (a bore inner, a boss outer). A host without a part measures as configured and
// gives a constructed feature the first code of its group.
class HostPart {
  public:
    virtual ~HostPart() = default;

    // Measures a new feature of the type code on the part; nothing when the part has no
    // element of that kind to measure.
    virtual std::optional<Geometry> measure(int16_t type) = 0;

    // The code of a feature of the type's group with this geometry: inner or outer as the
    // element it lies on, the group's plain code when it lies on none, other types unchanged.
    virtual int16_t codeFor(int16_t type, const Geometry& geometry) const = 0;
};

}  // namespace quorbel
