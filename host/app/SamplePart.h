#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Feature.h"
#include "HostConfig.h"
#include "HostPart.h"
#include "geometry/Sampling.h"

namespace quorbel {

// One element of the sample part that the operator can probe: the shape it has, the feature
// type a fit through its points builds, and how a probing run spreads its points.
struct PartElement {
    std::string name;  // "Dome", "Boss", ...
    int16_t fitType = 1;
    Geometry truth;
    std::function<PointSet(Sampler&)> probe;
};

// The demo's sample part: a block 120 x 80 x 30 mm with two bores, a boss, a cone seat, a
// spherical dome, an elliptic pocket and a slot, measured by a simulated probe with 2 um of
// noise. The same seed gives the same measurement. As the host's part it measures the element
// the probe was last aimed at (or the first element of the kind asked for) and knows which of
// its round elements are inner (bores, cone seat, pocket) and which outer (boss, dome).
class SamplePart : public HostPart {
  public:
    static constexpr uint32_t DefaultSeed = 1;
    static constexpr double ProbeNoise = 0.002;  // mm, standard deviation along the normal

    explicit SamplePart(uint32_t seed = DefaultSeed);

    // The host as the demo starts it: the measured features (faces, edges, bores, boss, cone
    // seat, dome, pocket, slot) and, newest, points probed on the dome, the boss, the cone seat
    // and the pocket, so that every fit finds points to work on.
    HostConfig config();

    // The elements that can be probed, in the order the demo offers them.
    static const std::vector<PartElement>& elements();
    static const PartElement* element(const std::string& name);

    // Probes the element once more: new point features named from the first free PNT number
    // (as `nameTaken` tells), oldest first.
    std::vector<Feature> probe(const PartElement& element,
                               const std::function<bool(const std::string&)>& nameTaken);

    // Where the probe stands: the element a measurement prefers.
    void aim(const PartElement& element) { aimed_ = &element; }

    std::optional<Geometry> measure(int16_t type) override;
    int16_t codeFor(int16_t type, const Geometry& geometry) const override;

  private:
    const PartElement* elementToMeasure(int16_t type) const;

    Sampler sampler_;
    const PartElement* aimed_ = nullptr;
};

// The demo's host, from the default seed.
HostConfig SamplePartConfig();

}  // namespace quorbel
