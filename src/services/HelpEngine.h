#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace quorbel {

// What opens a help file at a topic. The help service picks the HTML or the classic engine
// call by the file's kind. It is a part of the class registry, named PartName: the default engine
// hands the file to the desktop's viewer, the window layer registers one that can show a topic
// itself, and tests put one in its place that records the calls.
class HelpEngine {
  public:
    static constexpr const char* PartName = "HelpEngine";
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

// The engine in use: the registry's; the desktop engine when nothing registered one.
std::shared_ptr<HelpEngine> CreateHelpEngine();

}  // namespace quorbel
