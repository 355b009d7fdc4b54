#pragma once

#include <functional>

namespace quorbel {

namespace bus {
class BusBridge;
}

// Serves the nine agent classes on the session bus until nothing is left to serve (the body of
// quorbel-server). publish adds a program's own classes before the server's name is taken.
// Needs a QApplication; returns the exit code.
int RunAgentServer(const char* program, const std::function<void(bus::BusBridge&)>& publish = {});

}  // namespace quorbel
