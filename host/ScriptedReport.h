#pragma once

#include <functional>
#include <string>
#include <vector>

#include "automation/Dispatch.h"

class QEventLoop;

namespace quorbel {

// What the inspection report returns in a test or a scenario where no operator fills it in.
struct ReportOutcome {
    int16_t result = 1;  // 1 OK, 2 Cancel, 4 Repeat
    std::string name = "F1";
    std::vector<std::string> instructions;
    bool noInstructionList = false;  // leave the list argument untouched
    // Run from the event loop while the report is open (a host call such as Terminate).
    std::function<void()> whileOpen;
};

// Stands in for the inspection report dialog: it answers Invoke with a prepared outcome and
// honours Terminate, Enabled and SetFocus, the members a construction dialog uses.
class ScriptedReport : public Dispatch {
  public:
    explicit ScriptedReport(ReportOutcome outcome) : outcome_(std::move(outcome)) {}

    Variant invokeMember(std::string_view member, InvokeKind kind,
                         std::span<Variant> args) override;

    int invocations() const { return invocations_; }
    bool terminated() const { return terminated_; }
    bool enabled() const { return enabled_; }
    int16_t lastMode() const { return lastMode_; }

  private:
    // The report dialog's Invoke: mode, owner, feature name (out), touch, large, saved rows and
    // columns, report instructions (out).
    int16_t Invoke(int16_t mode, const Variant& owner, Variant& featureName, bool touch, bool large,
                   const Variant& rows, const Variant& columns, Variant* commands);
    void Terminate();
    void setEnabled(bool enabled) { enabled_ = enabled; }
    void SetFocus() {}

    ReportOutcome outcome_;
    int invocations_ = 0;
    bool terminated_ = false;
    bool enabled_ = true;
    int16_t lastMode_ = 0;
    QEventLoop* openLoop_ = nullptr;
};

}  // namespace quorbel
