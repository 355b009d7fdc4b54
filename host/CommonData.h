#pragma once

#include <memory>

#include "HostModel.h"
#include "automation/Dispatch.h"
#include "automation/HostProgIds.h"
#include "automation/MemberTable.h"

namespace quorbel {

// The host's common data ("Tavrine.Tavrine"): the status of the last instruction (S0), the
// feature computed last (S4, S6A, the report data table s) and the host's settings. Each
// instance must be opened with the host context's process and handle values first.
class CommonData : public Dispatch {
  public:
    static constexpr const char* ProgId = progid::CommonData;

    explicit CommonData(std::shared_ptr<HostModel> model) : model_(std::move(model)) {}

    Variant invokeMember(std::string_view member, InvokeKind kind,
                         std::span<Variant> args) override;

    bool isOpen() const { return open_; }

  private:
    static const MemberTable<CommonData>& table();

    Variant initialize(std::span<Variant> args);
    // The model for a data read; raises when the instance was never opened.
    HostModel& data() const;
    Variant sixA(std::span<Variant> args) const;
    double& reportCell(std::span<Variant> args) const;

    std::shared_ptr<HostModel> model_;
    bool open_ = false;
};

}  // namespace quorbel
