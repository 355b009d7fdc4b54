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

    bool initialize(const Variant& process, const Variant& handle);
    // The model for a data read; raises when the instance was never opened.
    HostModel& data() const;
    int16_t s0() const { return data().s0; }
    int16_t s4() const { return data().s4; }
    int16_t sixA(int16_t index) const;
    double reportValue(int16_t row, int16_t column) const { return reportCell(row, column); }
    void setReportValue(int16_t row, int16_t column, double value);
    double& reportCell(int16_t row, int16_t column) const;
    int16_t s1() const { return data().config.s1; }
    int16_t s3() const { return data().config.s3; }
    bool limitTolerancing() const { return data().config.limitTolerancing; }
    bool mmcTolerancing() const { return data().config.mmcTolerancing; }
    int32_t dataAddress() const { return data().config.dataAddress; }

    std::shared_ptr<HostModel> model_;
    bool open_ = false;
};

}  // namespace quorbel
