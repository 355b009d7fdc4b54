#pragma once

#include <cstdint>
#include <functional>

#include "automation/AutomationError.h"

namespace quorbel::test {

// The number of the AutomationError a call raises, 0 when it raises none.
inline int32_t ErrorNumberOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const AutomationError& e) {
        return e.number();
    }
    return 0;
}

}  // namespace quorbel::test
