#pragma once

#include <string>

#include "automation/Dispatch.h"

namespace quorbel {

// Creates the construction dialog of a form name ("FormConstructSphere", ...). A dialog this
// build does not offer raises 429.
DispatchPtr CreateConstructionDialog(const std::string& formName);

}  // namespace quorbel
