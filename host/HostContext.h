/*
 * Declares the host object as a Dispatch over a shared HostModel. invokeMember is its only public
 * entry for agent calls, and the private members it dispatches to mostly expose model
 * configuration by reference.
 */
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

    // The model is shared, so state changed here is seen by every other holder of the same model.
    explicit HostContext(std::shared_ptr<HostModel> model) : model_(std::move(model)) {}

    Variant invokeMember(std::string_view member, InvokeKind kind,
                         std::span<Variant> args) override;

    const std::shared_ptr<HostModel>& model() const { return model_; }

  private:
    // Maps member names and kinds to the private members below, and is used only by invokeMember.
    static const MemberTable<HostContext>& table();

    // These getters return references into the model's configuration, valid only while the model
    // lives.
    const Variant& language() const { return model_->config.language; }
    Variant sessionProperty(const std::string& property) const;
    int32_t commandPost(const std::string& text, bool ack, bool errorCheck);
    int postIndex() const;
    void agentComplete();
    int16_t featureQuery(const Variant& types, Variant& table);
    bool featureGetLast(const Variant& types, Variant& feature);
    const Variant& commonDataProcess() const { return model_->config.commonDataProcess; }
    const Variant& commonDataHandle() const { return model_->config.commonDataHandle; }
    void setInstructionAccumulator(const Variant& accumulator);
    Variant instructionAccumulator() const;
    const std::string& hostMlbVersion() const { return model_->config.hostMlbVersion; }
    const std::string& programInformationFile() const {
        return model_->config.programInformationFile;
    }
    const std::string& userKey() const { return model_->config.userKey; }

    std::shared_ptr<HostModel> model_;
};

}  // namespace quorbel
