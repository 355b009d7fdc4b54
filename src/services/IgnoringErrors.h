#pragma once

#include <exception>

#include "services/Log.h"

namespace quorbel {

// Runs a step whose errors are ignored by definition (the Terminate and ShowSelf of agents and
// dialogs): whatever fails inside must not stop the steps after it. The error leaves a debug
// trace only.
template <typename F>
void IgnoringErrors(F&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        qCDebug(lcQuorbel) << "ignored error:" << e.what();
    }
}

}  // namespace quorbel
