/*
 * Decides from the command line and the environment whether the platform Qt will take needs a
 * desktop display and, if so, whether one is named.
 */
#include "DisplayCheck.h"

#include <cstdlib>
#include <string_view>

namespace quorbel {

namespace {

bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

std::string_view chosenPlatform(int argc, char** argv) {
    // Stops one before the end so that a value follows the flag; the first flag found wins over
    // QT_QPA_PLATFORM.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string_view(argv[i]) == "-platform" || std::string_view(argv[i]) == "--platform")
            return argv[i + 1];
    const char* variable = std::getenv("QT_QPA_PLATFORM");
    return variable ? variable : "";
}

// Qt's platform list: names separated by ";", each with options after ":".
bool needsDesktop(std::string_view platforms) {
    // With no platform named, Qt chooses between the desktop platforms, so a display is needed.
    if (platforms.empty())
        return true;
    while (!platforms.empty()) {
        const size_t end = platforms.find(';');
        std::string_view name = platforms.substr(0, end);
        name = name.substr(0, name.find(':'));
        // Every listed name must be xcb or start with wayland: "wayland-egl;xcb" needs a display,
        // while "xcb;offscreen" does not.
        if (name != "xcb" && name.rfind("wayland", 0) != 0)
            return false;
        platforms = end == std::string_view::npos ? "" : platforms.substr(end + 1);
    }
    return true;
}

}  // namespace

std::string MissingDisplay(int argc, char** argv) {
    if (!needsDesktop(chosenPlatform(argc, argv)) || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY"))
        return {};
    return "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
}

}  // namespace quorbel
