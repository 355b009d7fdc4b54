#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "Feature.h"

namespace quorbel {

// What a construction instruction builds: the type code of the new feature (from the feature
// type catalogue) and, for the fits through the internal buffer, how many inputs they need.
struct ConstructionKind {
    int16_t type = 0;
    bool fromBuffer = false;  // fits through the features gathered by "BM INTERNAL,"
    int minimumInputs = 0;    // fits only
};

// The construction an instruction mnemonic ("BS", "PT", "KK" ...) names, or nothing.
std::optional<ConstructionKind> constructionFor(std::string_view mnemonic);

// A plain estimate of the new feature's geometry from its inputs: the centre is the inputs'
// centroid, the direction the first input's, and round features get twice the mean distance of
// the inputs from the centre as diameter. Enough to give reports plausible numbers.
Geometry constructGeometry(int16_t type, const std::vector<Feature>& inputs);

// The actual values (value column 0, by DA index) the host reports for a feature.
void fillActuals(const Feature& feature, double (&actuals)[18]);

}  // namespace quorbel
