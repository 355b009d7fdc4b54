/*
 * Puts a scripted report behind the Dispatch interface, forwarding every member call to it and
 * logging each opening in the transcript.
 */
#include "ReportStandIn.h"

#include "automation/MemberTable.h"

namespace quorbel {

ReportStandIn::ReportStandIn(ReportOutcome outcome, Transcript& transcript)
    : report_(std::make_shared<ScriptedReport>(std::move(outcome))), transcript_(transcript) {}

Variant ReportStandIn::invokeMember(std::string_view member, InvokeKind kind,
                                    std::span<Variant> args) {
    // Only a call whose name folds like Invoke counts as an opening; other members pass through
    // unlogged.
    const bool opening = foldMemberName(member) == foldMemberName("Invoke");
    if (opening)
        transcript_.addDialog(QJsonObject{{"dialog", "FormInspectionRpt"},
                                          {"event", "shown"},
                                          {"scripted", true},
                                          {"modal", true}});
    // The shown entry is written before the call, and the hidden and report entries after it, so
    // the transcript brackets the scripted run.
    Variant result = report_->invoke(member, kind, args);
    if (opening)
        transcript_.addDialog(QJsonObject{{"dialog", "FormInspectionRpt"}, {"event", "hidden"}});
    if (opening)
        transcript_.addReport(QJsonObject{{"mode", report_->lastMode()},
                                          {"result", result.toInt32()},
                                          {"terminated", report_->terminated()}});
    return result;
}

}  // namespace quorbel
