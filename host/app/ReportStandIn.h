#pragma once

#include <memory>

#include "ScriptedReport.h"
#include "Transcript.h"

namespace quorbel {

// The inspection report as a scenario describes it: a scripted report whose every opening
// (mode, result, whether the host terminated it) goes into the transcript. It stands in the
// construction dialogs' report seam while the real report dialog does not exist.
class ReportStandIn : public Dispatch {
  public:
    ReportStandIn(ReportOutcome outcome, Transcript& transcript);

    Variant invokeMember(std::string_view member, InvokeKind kind,
                         std::span<Variant> args) override;

  private:
    std::shared_ptr<ScriptedReport> report_;
    Transcript& transcript_;
};

}  // namespace quorbel
