#pragma once

#include <cstdint>

namespace quorbel::ids {

// Texts every dialog shares.
constexpr int32_t OK = 110004;
constexpr int32_t Cancel = 110005;
constexpr int32_t Help = 110008;
constexpr int32_t MessageTitle = 121049;  // the title of every message to the operator

}  // namespace quorbel::ids
