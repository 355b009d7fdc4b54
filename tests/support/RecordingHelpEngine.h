#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "automation/ClassRegistry.h"
#include "services/HelpEngine.h"

namespace quorbel::test {

// Records every help request instead of showing anything, so a test sees which engine, file,
// command and topic a dialog or the help service asked for.
class RecordingHelpEngine : public HelpEngine {
  public:
    struct Call {
        std::string engine;  // "html" or "classic"
        void* window;
        std::string file;
        std::string command;  // the HTML help command as a number, or the classic command
        int32_t contextId;
    };

    int32_t htmlHelp(void* window, const std::string& file, int32_t command,
                     int32_t contextId) override {
        calls.push_back({"html", window, file, std::to_string(command), contextId});
        return htmlResult;
    }
    int32_t classicHelp(void* window, const std::string& file, const std::string& command,
                        int32_t contextId) override {
        calls.push_back({"classic", window, file, command, contextId});
        return 1;
    }

    std::vector<Call> calls;
    int32_t htmlResult = 1;  // what the HTML engine answers (a window handle)
};

// Puts the engine in the place of the process's help engine while the result lives.
inline ClassRegistry::Replacement standInHelp(std::shared_ptr<HelpEngine> engine) {
    return ClassRegistry::instance().replacePart<HelpEngine>(HelpEngine::PartName,
                                                             std::move(engine));
}

}  // namespace quorbel::test
