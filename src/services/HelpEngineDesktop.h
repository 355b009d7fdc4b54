#pragma once

#include "services/HelpEngine.h"

namespace quorbel {

// Opens the help file with the viewer the desktop associates with it, the topic given as the
// URL fragment (the context number). Returns 1 when the desktop accepted the request, else 0.
class HelpEngineDesktop : public HelpEngine {
  public:
    int32_t htmlHelp(void* window, const std::string& helpFile, int32_t command,
                     int32_t contextId) override;
    int32_t classicHelp(void* window, const std::string& helpFile, const std::string& command,
                        int32_t contextId) override;

  private:
    static int32_t openTopic(const std::string& helpFile, int32_t contextId);
};

}  // namespace quorbel
