/*
 * Makes the agent classes creatable in this process and settles the folder they read their
 * resources from: a folder the host set wins, otherwise the install folder relative to the shared
 * library holding this code. Both registerAgentsInProcess and setResourceFolder pass the folder on
 * to SetProgramDirectory, so the last call decides it.
 */
#include "kit/AgentsInProcess.h"

#include <dlfcn.h>

#include <QString>
#include <filesystem>

#include "agent/QuorbelClasses.h"
#include "report/ReportGraph.h"
#include "services/modStringRes.h"

namespace quorbel {

namespace {

// Where the resources are installed, relative to the library's folder (set by the build).
constexpr const char* resourcesBesideLibrary = QUORBEL_RESOURCES_BESIDE_LIBRARY;

// Empty while the host has chosen no folder.
std::string& chosenFolder() {
    static std::string folder;
    return folder;
}

// dladdr on the address of a function of this library gives the file it was loaded from; canonical
// resolves links. "." stands in when either step fails.
std::string libraryFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&resourceFolder), &info) == 0 || !info.dli_fname)
        return ".";
    std::error_code ec;
    const auto library = std::filesystem::canonical(info.dli_fname, ec);
    return ec ? "." : library.parent_path().string();
}

}  // namespace

void registerAgentsInProcess() {
    SetProgramDirectory(resourceFolder());
    RegisterQuorbelClasses();
}

std::string resourceFolder() {
    if (!chosenFolder().empty())
        return chosenFolder();
    return (std::filesystem::path(libraryFolder()) / resourcesBesideLibrary).string();
}

void setResourceFolder(const std::string& folder) {
    chosenFolder() = folder;
    SetProgramDirectory(resourceFolder());
}

void setGraphLibrary(const std::string& file) {
    ReportGraph::OverrideLibrary(QString::fromStdString(file));
}

}  // namespace quorbel
