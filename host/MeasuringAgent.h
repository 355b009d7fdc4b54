#pragma once

#include <memory>
#include <string>

#include "HostModel.h"
#include "automation/Dispatch.h"
#include "automation/HostProgIds.h"
#include "automation/MemberTable.h"

namespace quorbel {

// The host's measuring agent, which the host runs for "AG progId kind": Measure(kind) measures
// one new feature of the kind ("Point", "Circle", ... "OffsetPlane") and adds it to the feature
// list as the newest, or fails as the host's configuration plans. Returns True on success.
class MeasuringAgent : public Dispatch {
  public:
    static constexpr const char* DefaultProgId = progid::MeasuringAgent;

    MeasuringAgent(std::shared_ptr<HostModel> model, std::string progId)
        : model_(std::move(model)), progId_(std::move(progId)) {}

    Variant invokeMember(std::string_view member, InvokeKind kind,
                         std::span<Variant> args) override;

  private:
    static const MemberTable<MeasuringAgent>& table();
    const std::string& name() const { return progId_; }
    bool measure(const std::string& kindWord);

    std::shared_ptr<HostModel> model_;
    std::string progId_;
};

// The type code and default name prefix of a measured kind word; nullptr for an unknown word.
struct MeasuredKind {
    const char* word;
    int16_t type;
    const char* namePrefix;
};
const MeasuredKind* measuredKind(std::string_view word);

}  // namespace quorbel
