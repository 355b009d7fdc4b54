/*
 * Wires one host model into the process-wide class registry and runs one agent against it.
 * registerReferenceHost installs factories for the common data, the feature library, the context
 * server and each configured measuring-agent ProgID. unregisterReferenceHost removes exactly the
 * set that referenceHostProgIds lists. ReferenceHost registers and publishes the report graph data
 * on construction, then creates and initialises its agent through the registry and holds it until
 * destruction.
 */
#include "ReferenceHost.h"

#include "AgentCallbacks.h"
#include "CommonData.h"
#include "ContextServer.h"
#include "FeatureLibrary.h"
#include "MeasuringAgent.h"
#include "ReportGraphSource.h"
#include "automation/ClassRegistry.h"

namespace quorbel {

namespace {

// A factory that creates T for the model while it exists; afterwards it yields nothing, which
// the registry reports as 429, instead of keeping a finished host's model alive.
template <typename T, typename... Extra>
ClassRegistry::Factory factoryFor(const std::shared_ptr<HostModel>& model, Extra... extra) {
    // Capturing a weak_ptr keeps the registry from owning the model, so the factory returns null
    // once the model is gone. Extra arguments are captured by value and passed to each new object
    // after the model.
    std::weak_ptr<HostModel> weak = model;
    return [weak, extra...]() -> DispatchPtr {
        std::shared_ptr<HostModel> m = weak.lock();
        return m ? std::make_shared<T>(m, extra...) : nullptr;
    };
}

}  // namespace

void registerReferenceHost(const std::shared_ptr<HostModel>& model) {
    ClassRegistry& registry = ClassRegistry::instance();
    registry.registerClass(CommonData::ProgId, factoryFor<CommonData>(model));
    registry.registerClass(FeatureLibrary::ProgId, factoryFor<FeatureLibrary>(model));
    registry.registerClass(ContextServer::ProgId, factoryFor<ContextServer>(model));
    for (const std::string& progId : model->config.measuringAgentProgIds)
        registry.registerClass(progId, factoryFor<MeasuringAgent>(model, progId));
}

void unregisterReferenceHost(const HostConfig& config) {
    ClassRegistry& registry = ClassRegistry::instance();
    for (const std::string& progId : referenceHostProgIds(config)) registry.unregisterClass(progId);
}

std::vector<std::string> referenceHostProgIds(const HostConfig& config) {
    std::vector<std::string> ids{CommonData::ProgId, FeatureLibrary::ProgId, ContextServer::ProgId};
    ids.insert(ids.end(), config.measuringAgentProgIds.begin(), config.measuringAgentProgIds.end());
    return ids;
}

ReferenceHost::ReferenceHost(std::shared_ptr<HostModel> model)
    : model_(std::move(model)), context_(std::make_shared<HostContext>(model_)) {
    registerReferenceHost(model_);
    publishReportGraphData(model_);
}

ReferenceHost::~ReferenceHost() {
    releaseAgent();
}

bool ReferenceHost::startAgent(std::string_view progId, std::string_view cmdLine) {
    agent_ = createObject(progId);
    // The model holds the agent before Initialize runs, so callbacks made during Initialize can
    // already reach it.
    model_->agent = agent_;
    Variant result = callAgent("Initialize", {Variant(DispatchPtr(context_)), Variant(cmdLine)});
    return result.toBool();
}

Variant ReferenceHost::callAgent(std::string_view member, std::vector<Variant> args) {
    return quorbel::callAgent(*model_, member, std::move(args));
}

void ReferenceHost::releaseAgent() {
    agent_.reset();
}

}  // namespace quorbel
