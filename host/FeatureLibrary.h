#pragma once

#include <memory>

#include "HostModel.h"
#include "automation/Dispatch.h"
#include "automation/HostProgIds.h"
#include "automation/MemberTable.h"

namespace quorbel {

// The host's feature library ("QUESSOR.QUESSOR"): how the feature computed last was created
// and its geometry, which the report uses to prefill nominals.
class FeatureLibrary : public Dispatch {
  public:
    static constexpr const char* ProgId = progid::FeatureLibrary;

    explicit FeatureLibrary(std::shared_ptr<HostModel> model) : model_(std::move(model)) {}

    Variant invokeMember(std::string_view member, InvokeKind kind,
                         std::span<Variant> args) override;

  private:
    static const MemberTable<FeatureLibrary>& table();
    const FeatureLibraryValues& values() const { return model_->featureLibrary; }

    std::shared_ptr<HostModel> model_;
};

}  // namespace quorbel
