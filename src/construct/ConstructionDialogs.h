#pragma once

namespace quorbel {

// The sub-dialogs a construction dialog opens, by the class names the registry knows them by.
// Each is reached only by member name, so any object with their members can stand in (a
// scripted report in tests and scenarios).
inline constexpr const char* SelectFeatureClass = "FormSelectFeature";
inline constexpr const char* InspectionReportClass = "FormInspectionRpt";

// Registers with the class registry the nine construction dialogs by their form names
// ("FormConstructSphere", ...) and the system's own sub-dialogs. Once; later calls do nothing.
void RegisterConstructionClasses();

}  // namespace quorbel
