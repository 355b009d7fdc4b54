#include "construct/ConstructionTransaction.h"

#include "automation/AutomationError.h"
#include "automation/ClassRegistry.h"
#include "automation/HostProgIds.h"
#include "construct/ConstructionDialogs.h"
#include "construct/FormConstructFrame.h"
#include "forms/modMessageBox.h"
#include "services/CommonStringIds.h"
#include "services/modStringRes.h"

namespace quorbel {

namespace {
constexpr int32_t IdFeatureLibraryFailed = 121067;
constexpr int32_t IdSendFailed = 121068;
constexpr int16_t ReportMode = 2000;
constexpr int16_t ResultCancel = FormConstructFrame::ResultCancel;

void showMessage(const std::string& text) {
    ShowMessage(text, mb::OKOnly, GetResString(ids::MessageTitle));
}

// The worse of two outcomes: a stop over a host error over success.
template <class Sent>
Sent worse(Sent a, Sent b) {
    return static_cast<int>(a) > static_cast<int>(b) ? a : b;
}
}  // namespace

int16_t ConstructionTransaction::run() {
    try {
        return runSteps();
    } catch (const std::exception& e) {
        // Anything else (a host object that cannot be created, a dialog missing) fails the
        // construction visibly instead of silently.
        if (frame_.agent_)
            showMessage(e.what());
        return ResultCancel;
    }
}

int16_t ConstructionTransaction::runSteps() {
    if (!openFeatureLibrary())
        return ResultCancel;
    const std::vector<std::string> instructions = frame_.ConstructionInstructions();
    accumulator_ = VariantArray::create({{0, 3}});
    accumulator_->at({0}) = Variant::i2(3);
    const int32_t k = 1 + static_cast<int32_t>(instructions.size());
    if (k + 1 > 3)
        accumulator_->redimPreserve(k + 1);
    if (sendAll(2, instructions) != Sent::Ok)
        return ResultCancel;

    const ReportAnswer report = openReport();
    if (report.result == ResultCancel)
        return ResultCancel;
    accumulator_->at({1}) = "Construct" + report.name;
    Sent sent = send(k + 1, "SF " + report.name);
    if (sent == Sent::Stopped)
        return ResultCancel;
    const std::vector<std::string> reportCommands = reportInstructions(report.instructions);
    accumulator_->redimPreserve(k + 1 + static_cast<int32_t>(reportCommands.size()));
    sent = worse(sent, sendAll(k + 2, reportCommands));
    if (sent == Sent::Stopped)
        return ResultCancel;
    // After a host error in the report's instructions the report's answer stands, but the
    // list is not handed over.
    return sent == Sent::Ok ? handOver(report.result) : report.result;
}

bool ConstructionTransaction::openFeatureLibrary() {
    frame_.featureLibrary_ = createObject(progid::FeatureLibrary);
    if (frame_.featureLibrary_->call("Initialize").toBool())
        return true;
    showMessage(GetResString(IdFeatureLibraryFailed));
    return false;
}

ConstructionTransaction::Sent ConstructionTransaction::sendAll(
    int32_t firstIndex, const std::vector<std::string>& instructions) {
    Sent all = Sent::Ok;
    for (size_t i = 0; i < instructions.size() && all != Sent::Stopped; ++i)
        all = worse(all, send(firstIndex + static_cast<int32_t>(i), instructions[i]));
    return all;
}

ConstructionTransaction::Sent ConstructionTransaction::send(int32_t index,
                                                            const std::string& instruction) {
    accumulator_->at({index}) = instruction;
    bool sent = false;
    try {
        sent = frame_.agent_ && frame_.agent_->call("InternalSendCommand", instruction).toBool();
    } catch (const AutomationError&) {
        sent = false;  // the host refused the instruction outright
    }
    if (!sent) {
        // An agent gone means the host terminated us while the instruction was outstanding.
        if (frame_.agent_)
            showMessage(GetResString(IdSendFailed));
        return Sent::Stopped;
    }
    return frame_.ChecksStatusAfter(index) ? checkHostStatus() : Sent::Ok;
}

ConstructionTransaction::Sent ConstructionTransaction::checkHostStatus() {
    DispatchPtr commonData = frame_.MLB();
    // Without the host's common data there is no status to trust: stop without hand-over.
    if (!commonData)
        return Sent::Stopped;
    try {
        return commonData->get("S0").toInt32() == 0 ? Sent::Ok : Sent::HostError;
    } catch (const AutomationError&) {
        // A status that cannot be read is no success: the host's error, as a non-zero one.
        return Sent::HostError;
    }
}

ConstructionTransaction::ReportAnswer ConstructionTransaction::openReport() {
    // The frame holds the open report, so that the host's calls reach it.
    frame_.reportDialog_ = createObject(InspectionReportClass);
    DispatchPtr report = frame_.reportDialog_;
    std::vector<Variant> args{Variant::i2(ReportMode),         Variant(frame_.AutomationObject()),
                              Variant(std::string()),          Variant(frame_.touch_),
                              Variant(frame_.large_),          Variant(frame_.colSaveRows_),
                              Variant(frame_.colSaveColumns_), Variant()};
    const int16_t result = report->invoke("Invoke", InvokeKind::Method, args).toInt16();
    frame_.reportDialog_.reset();
    return {result, args[2].toString(), args[7]};
}

std::vector<std::string> ConstructionTransaction::reportInstructions(const Variant& list) {
    // The whole list is read before any of it is sent, so that an unusable list sends nothing
    // and the accumulator never holds an instruction that was not sent.
    try {
        std::vector<std::string> instructions;
        for (const Variant& v : list.toArray()->toList()) instructions.push_back(v.toString());
        return instructions;
    } catch (const AutomationError&) {
        return {};  // no usable instruction list from the report: hand over what was sent
    }
}

int16_t ConstructionTransaction::handOver(int16_t reportResult) {
    DispatchPtr agent = frame_.agent_;
    if (!agent)
        return reportResult;
    try {
        if (agent->get("CADPathCommandFile").toString().empty())
            requireObject(Variant(frame_.Context()))
                ->put("InstructionAccumulator", Variant(accumulator_));
        else
            agent->call("CommandsToCADPath", Variant(accumulator_));
    } catch (const AutomationError& e) {
        // A list that did not reach the host or its file is no success: say why, and show the
        // dialog again.
        if (frame_.agent_)
            showMessage(e.description());
        return ResultCancel;
    }
    return reportResult;
}

}  // namespace quorbel
