#pragma once

#include "HostConfig.h"

namespace quorbel {

// The demo's sample part: a few measured points on a sphere, two circles, a line and two
// planes, newest first, so that every construction finds inputs.
HostConfig SamplePartConfig();

}  // namespace quorbel
