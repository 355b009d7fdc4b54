/*
 * Returns the help engine part from the class registry, and registers the desktop engine first
 * only when no engine is registered under PartName.
 */
#include "services/HelpEngine.h"

#include "automation/ClassRegistry.h"
#include "services/HelpEngineDesktop.h"

namespace quorbel {

std::shared_ptr<HelpEngine> CreateHelpEngine() {
    ClassRegistry& registry = ClassRegistry::instance();
    if (!registry.isRegistered(HelpEngine::PartName))
        registry.registerPart<HelpEngine>(
            HelpEngine::PartName, ClassRegistry::single<HelpEngine>(
                                      [] { return std::make_shared<HelpEngineDesktop>(); }));
    return registry.createPart<HelpEngine>(HelpEngine::PartName);
}

}  // namespace quorbel
