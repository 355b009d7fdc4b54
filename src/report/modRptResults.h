#pragma once

#include <cstdint>
#include <string>

namespace quorbel {

// The section word of a feature type, the key of its last sequence number in the program
// information file ("MeasurePoint", "MeasureCircle", ...); empty for a type without one.
std::string GetTypeSection(int16_t type);

// The type's mnemonic followed by the sequence number: "_PNT7" for type 1 and sequence 7; the
// bare number for a type without a mnemonic.
std::string GetDefaultFeatureName(int16_t type, int32_t sequence);

}  // namespace quorbel
