#pragma once

#include <exception>

namespace quorbel {

// Runs a step whose errors are ignored by definition (the Terminate and ShowSelf of agents and
// dialogs): whatever fails inside must not stop the steps after it.
template <typename F>
void IgnoringErrors(F&& step) {
    try {
        step();
    } catch (const std::exception&) {
    }
}

}  // namespace quorbel
