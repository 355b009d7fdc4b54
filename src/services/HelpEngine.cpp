#include "services/HelpEngine.h"

#include "services/HelpEngineDesktop.h"

namespace quorbel {

namespace {
std::shared_ptr<HelpEngine>& installedEngine() {
    static std::shared_ptr<HelpEngine> engine;
    return engine;
}
}  // namespace

HelpEngine& GetHelpEngine() {
    auto& engine = installedEngine();
    if (!engine)
        engine = std::make_shared<HelpEngineDesktop>();
    return *engine;
}

void SetHelpEngine(std::shared_ptr<HelpEngine> engine) {
    installedEngine() = std::move(engine);
}

}  // namespace quorbel
