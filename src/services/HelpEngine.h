#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quorbel {

// What opens a help file at a topic. The help service picks the HTML or the classic engine
// call by the file's kind; the default engine hands the file to the desktop's viewer, and tests
// install one that records the calls.
class HelpEngine {
  public:
    // The HTML help command that shows the topic of a context number.
    static constexpr int32_t HtmlHelpContext = 15;
    // The classic help command that shows the topic of a context number.
    static constexpr const char* ClassicHelpContext = "context";

    virtual ~HelpEngine() = default;

    // `window` is the calling dialog (a QWidget*) or null. Results are the engine's own.
    virtual int32_t htmlHelp(void* window, const std::string& helpFile, int32_t command,
                             int32_t contextId) = 0;
    virtual int32_t classicHelp(void* window, const std::string& helpFile,
                                const std::string& command, int32_t contextId) = 0;
};

// The engine in use; SetHelpEngine(nullptr) restores the default engine.
HelpEngine& GetHelpEngine();
void SetHelpEngine(std::shared_ptr<HelpEngine> engine);

// What makes the default engine. Without a factory it is the desktop engine; the window layer
// plugs in one that can show a topic itself (this layer has no windows of its own).
using HelpEngineFactory = std::function<std::shared_ptr<HelpEngine>()>;
void SetDefaultHelpEngineFactory(HelpEngineFactory factory);

}  // namespace quorbel
