#include "DemoSettings.h"

#include <cstdlib>

namespace quorbel {

Scenario DemoSettings() {
    Scenario settings;
    if (const char* store = std::getenv("QUORBEL_REGISTRY"))
        settings.registryStore = store;
    // The report records sequence numbers and used names in the program information file.
    settings.programInformationFile = "";
    return settings;
}

}  // namespace quorbel
