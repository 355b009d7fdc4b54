#pragma once

#include <string>

namespace quorbel {

// Whether a program can open its windows: the desktop platforms (X11, Wayland, and Qt's
// default choice between them) need DISPLAY or WAYLAND_DISPLAY; the platforms that draw
// elsewhere (offscreen, minimal, vnc, framebuffers) need neither. The platform is the one Qt
// will take: a -platform argument, else QT_QPA_PLATFORM. Returns why there is no display, or
// an empty text when there is one (or none is needed), so that a program can say so and end
// instead of letting Qt abort.
std::string MissingDisplay(int argc, char** argv);

}  // namespace quorbel
