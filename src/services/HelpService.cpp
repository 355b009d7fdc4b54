/*
 * Keeps the application help file path in one function-local static for the process. SetupHelpFile
 * or SetAppHelpFile set it, and the other functions read it. ShowHelpContext asks CreateHelpEngine
 * for the engine on each call, and picks the HTML or the classic command by the path's extension.
 */
#include "services/HelpService.h"

#include <cctype>

#include "services/HelpEngine.h"
#include "services/modStringRes.h"
#include "services/modUtilities.h"

namespace quorbel {

namespace {

std::string& appHelpFile() {
    static std::string path;
    return path;
}

// One place to look: a folder (computed only when its turn comes, as reading the bin folder
// may fail) and a file name.
struct HelpCandidate {
    // True for the host's bin folder, false for the program folder.
    bool inBinFolder;
    std::string fileName;
};

}  // namespace

bool SetupHelpFile(int32_t lcid, std::string_view baseName) {
    const std::string code = GetLanguageCode(lcid);
    const std::string base(baseName);
    const HelpCandidate candidates[] = {
        {false, code + base + ".chm"},  {true, code + base + ".chm"},
        {false, "ENU" + base + ".chm"}, {true, "ENU" + base + ".chm"},
        {false, code + base + ".hlp"},  {true, code + base + ".hlp"},
        {false, "ENU" + base + ".hlp"}, {true, "ENU" + base + ".hlp"},
    };
    try {
        for (const auto& candidate : candidates) {
            // An exception from either folder lookup leaves the loop, so the later candidates are
            // not tried and the stored path stays as it was.
            std::string folder = candidate.inBinFolder ? GetBinDirectory() : GetProgramDirectory();
            std::string path = CombinePath(folder, candidate.fileName);
            if (FileExists(path)) {
                appHelpFile() = path;
                return true;
            }
        }
    } catch (...) {
        // A missing registry key or any other failure ends the search without a help file.
    }
    return false;
}

bool IsHtmlHelpFile() {
    const std::string& path = appHelpFile();
    if (path.size() < 4)
        return false;
    // Case is folded, so "help.Chm" counts as HTML help; a path shorter than four characters never
    // does.
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return tail == ".CHM";
}

int32_t ShowHelpContext(void* windowHandle, int32_t contextId) {
    const std::string& path = appHelpFile();
    if (path.empty())
        return 0;
    std::shared_ptr<HelpEngine> engine = CreateHelpEngine();
    if (IsHtmlHelpFile())
        return engine->htmlHelp(windowHandle, path, HelpEngine::HtmlHelpContext, contextId);
    return engine->classicHelp(windowHandle, path, HelpEngine::ClassicHelpContext, contextId);
}

std::string GetAppHelpFile() {
    return appHelpFile();
}

void SetAppHelpFile(std::string path) {
    appHelpFile() = std::move(path);
}

}  // namespace quorbel
