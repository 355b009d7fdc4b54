#include "services/HelpEngine.h"

#include "services/HelpEngineDesktop.h"

namespace quorbel {

namespace {

struct Engines {
    std::shared_ptr<HelpEngine> installed;  // set by SetHelpEngine, wins while set
    std::shared_ptr<HelpEngine> standard;   // made by the default factory on first use
    HelpEngineFactory factory;
};

Engines& engines() {
    static Engines e;
    return e;
}

}  // namespace

HelpEngine& GetHelpEngine() {
    Engines& e = engines();
    if (e.installed)
        return *e.installed;
    if (!e.standard && e.factory)
        e.standard = e.factory();
    if (!e.standard)
        e.standard = std::make_shared<HelpEngineDesktop>();
    return *e.standard;
}

void SetHelpEngine(std::shared_ptr<HelpEngine> engine) {
    engines().installed = std::move(engine);
}

void SetDefaultHelpEngineFactory(HelpEngineFactory factory) {
    Engines& e = engines();
    e.factory = std::move(factory);
    e.standard.reset();
}

}  // namespace quorbel
