#pragma once

#include <string>

#include "automation/QuorbelExport.h"

namespace quorbel {

// Registers the nine agent classes (Quorbel.PointAgent ... Quorbel.WidthAgent) with this
// process's class registry: createObject then makes an agent in this process, which opens its
// dialogs here. Needs a QApplication. Call once, before the first agent is created.
QUORBEL_EXPORT void registerAgentsInProcess();

// The folder the agents read their string tables and help files from: by default the one the
// kit installed them to (the folder "quorbel" beside this library). A host that ships its own
// sets another before it creates an agent.
QUORBEL_EXPORT std::string resourceFolder();
QUORBEL_EXPORT void setResourceFolder(const std::string& folder);

// The report graph library (report/LodraneDraw.h) the report dialog is to load, as a file
// name: the host's own. Without one the dialog loads libLodrane.so from the resource folder,
// else from the host program's folder, else through the normal library search.
QUORBEL_EXPORT void setGraphLibrary(const std::string& file);

}  // namespace quorbel
