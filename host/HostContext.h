#pragma once

#include <memory>

#include "HostModel.h"
#include "automation/Dispatch.h"
#include "automation/MemberTable.h"

namespace quorbel {

// The host context the host hands to an agent's Initialize: host values, the instruction
// channel (CommandPost, AgentComplete), the feature list (FeatureQuery, FeatureGetLast) and the
// hand-over of a finished construction (InstructionAccumulator).
class HostContext : public Dispatch {
  public:
    static constexpr const char* ObjectName = "HostContext";

    explicit HostContext(std::shared_ptr<HostModel> model) : model_(std::move(model)) {}

    Variant invokeMember(std::string_view member, InvokeKind kind,
                         std::span<Variant> args) override;

    const std::shared_ptr<HostModel>& model() const { return model_; }

  private:
    static const MemberTable<HostContext>& table();

    Variant sessionProperty(std::span<Variant> args);
    Variant commandPost(std::span<Variant> args);
    int postIndex() const;
    Variant agentComplete(std::span<Variant> args);
    Variant featureQuery(std::span<Variant> args);
    Variant featureGetLast(std::span<Variant> args);
    Variant setInstructionAccumulator(std::span<Variant> args);
    Variant instructionAccumulator() const;

    std::shared_ptr<HostModel> model_;
};

}  // namespace quorbel
