#pragma once

#include <string>
#include <string_view>

#include "services/StringTable.h"

namespace quorbel {

// The pseudo-language "PIG" made from English: accented letters, about 30% longer, in square
// brackets, so that texts that were clipped, hard-coded or built by concatenation stand out on
// screen. Placeholders %0% to %9% and line breaks are kept as they are.
std::string PseudoLocalize(std::string_view text);
StringTable PseudoLocalize(const StringTable& english);

}  // namespace quorbel
