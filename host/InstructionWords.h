#pragma once

#include <string>
#include <string_view>

#include "HostModel.h"

namespace quorbel {

// What an instruction the host carried out did, in the host's words, read from the model just
// after it ran ("added PNT3 to the construction buffer", "stored the new sphere (outer) as
// SPH2"). For the operator's log beside the instruction text.
std::string describeInstruction(const HostModel& model, std::string_view text);

}  // namespace quorbel
