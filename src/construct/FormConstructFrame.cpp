#include "construct/FormConstructFrame.h"

#include <QPushButton>
#include <algorithm>

#include "automation/AutomationError.h"
#include "automation/ClassRegistry.h"
#include "automation/Collection.h"
#include "automation/VariantArray.h"
#include "construct/ControlObject.h"
#include "construct/SubDialogs.h"
#include "forms/ButtonRow.h"
#include "forms/FormAdaptor.h"
#include "forms/ModalDialogs.h"
#include "forms/ResText.h"
#include "forms/Twips.h"
#include "forms/modFormUtilities.h"
#include "forms/modMessageBox.h"
#include "services/CommonStringIds.h"
#include "services/IgnoringErrors.h"
#include "services/modHelp.h"
#include "services/modStringRes.h"

namespace quorbel {

namespace {
constexpr int32_t IdCommonDataFailed = 121066;
constexpr int32_t IdFeatureLibraryFailed = 121067;
constexpr int32_t IdSendFailed = 121068;
constexpr int16_t ReportMode = 2000;
constexpr double ButtonGap = 120;

void showFrameMessage(int32_t id) {
    ShowMessage(GetResString(id), mb::OKOnly, GetResString(ids::MessageTitle));
}

}  // namespace

FormConstructFrame::FormConstructFrame(const QString& formName, int32_t helpContextId,
                                       int slotCount)
    : formName_(formName), helpContextId_(helpContextId) {
    setObjectName(formName);
    selectedFeatures_ = VariantArray::create({{0, 1}, {0, slotCount - 1}});
}

void FormConstructFrame::CreateStandardButtons() {
    cmdOK_ = AddControl<QPushButton>("cmdOK");
    cmdCancel_ = AddControl<QPushButton>("cmdCancel");
    cmdHelp_ = AddControl<QPushButton>("cmdHelp");
    for (QPushButton* b : StandardButtons()) ResizeTwips(b, 1200, 360);
    cmdOK_->setEnabled(false);
    SetDefaultButton(cmdOK_);
    SetCancelButton(cmdCancel_);
    connect(cmdOK_, &QPushButton::clicked, this, &FormConstructFrame::cmdOK_Click);
    connect(cmdCancel_, &QPushButton::clicked, this, &FormConstructFrame::cmdCancel_Click);
    connect(cmdHelp_, &QPushButton::clicked, this, &FormConstructFrame::cmdHelp_Click);
}

// ---- Operations called by name -------------------------------------------------------------

const MemberTable<FormConstructFrame>& FormConstructFrame::members() {
    using F = FormConstructFrame;
    using M = MemberTable<F>;
    static const M table{
        M::method("Start", &F::Start),
        M::getter("Agent", &F::Agent),
        M::getter("Context", &F::Context),
        M::getter("MLB", &F::MLB),
        M::getter("FMC", &F::FMC),
        M::getter("FeatureCount", &F::FeatureCount),
        M::getter("Feature", &F::Feature),
        M::method("RefreshFeatureQuery", &F::RefreshFeatureQuery),
        M::method("GetLastFeature", &F::GetLastFeature),
        M::method("SetFeature", &F::SetFeature),
        M::method("InternalSendCommand", &F::InternalSendCommand),
        M::method("TouchKeyboard", &F::TouchKeyboard),
        M::method("PostDisable", &F::PostDisable),
        M::method("PostEnable", &F::PostEnable),
        M::method("ShowSelf", &F::ShowSelf),
        M::method("Terminate", &F::Terminate),
        // Used by an agent released while it still holds its dialog.
        M::method("Unload", &F::Unload),
        M::getter("ResultCode", &F::ResultCode),
    };
    return table;
}

DispatchPtr FormConstructFrame::CreateAutomationObject() {
    return MakeBorrowedAdaptor(this);
}

void FormConstructFrame::Start(DispatchPtr agent, const std::string& sMeasure, bool bLarge,
                               bool bTouch) {
    if (CreatesHostObjectsAtStart()) {
        commonData_ = createObject("Tavrine.Tavrine");
        featureLibrary_ = createObject("QUESSOR.QUESSOR");
    }
    agent_ = std::move(agent);
    measure_ = sMeasure;
    large_ = bLarge;
    touch_ = bTouch;
    colSaveRows_ = std::make_shared<Collection>();
    colSaveColumns_ = std::make_shared<Collection>();
    screenRes_.Initialize(static_cast<int32_t>(ScreenWidthTwips()),
                          static_cast<int16_t>(TwipsPerPixelX() + 0.5));
    screenRes_.SetTouchScreen(bLarge);
    method_ = 1;
    Show();
    PopToTop(this);
}

DispatchPtr FormConstructFrame::Context() const {
    return agent_ ? agent_->get("Context").toObject() : nullptr;
}

DispatchPtr FormConstructFrame::MLB() {
    if (commonDataReady_)
        return commonData_;
    commonData_ = createObject("Tavrine.Tavrine");
    DispatchPtr context = requireObject(Variant(Context()));
    Variant process = context->get("CommonDataProcess");
    Variant handle = context->get("CommonDataHandle");
    if (!commonData_->call("Initialize", process, handle).toBool()) {
        showFrameMessage(IdCommonDataFailed);
        return nullptr;
    }
    commonDataReady_ = true;
    return commonData_;
}

Variant FormConstructFrame::AllowedTypeList() const {
    std::vector<Variant> codes;
    for (int16_t t : allowedTypes_) codes.push_back(Variant::i2(t));
    return Variant(VariantArray::fromList(std::move(codes)));
}

Variant FormConstructFrame::Feature(int16_t iFeature, int32_t iIndex) const {
    return featureTable_.toArray()->at({iFeature, iIndex});
}

void FormConstructFrame::RefreshFeatureQuery() {
    DispatchPtr context = requireObject(Variant(Context()));
    std::vector<Variant> args{AllowedTypeList(), featureTable_};
    Variant count = context->invoke("FeatureQuery", InvokeKind::Method, args);
    featureTable_ = args[1];
    featureCount_ = count.toInt16();
}

int16_t FormConstructFrame::GetLastFeature(Variant& vFeature) {
    DispatchPtr context = requireObject(Variant(Context()));
    std::vector<Variant> args{AllowedTypeList(), vFeature};
    Variant found = context->invoke("FeatureGetLast", InvokeKind::Method, args);
    vFeature = args[1];
    return found.toInt16();
}

void FormConstructFrame::SetFeature(const std::string& sName, int16_t iType) {
    selectedFeatures_->at({0, currentSlot_}) = sName;
    selectedFeatures_->at({1, currentSlot_}) = Variant::i2(iType);
    ShowFeatureInSlot(currentSlot_, sName);
}

Variant FormConstructFrame::SelectedFeature(int row, int slot) const {
    return selectedFeatures_->at({row, slot});
}

void FormConstructFrame::StoreSelectedFeature(int slot, const Variant& name, const Variant& type) {
    selectedFeatures_->at({0, slot}) = name;
    selectedFeatures_->at({1, slot}) = type;
}

bool FormConstructFrame::InternalSendCommand(const Variant& v) {
    return requireObject(Variant(agent_))->call("InternalSendCommand", v).toBool();
}

void FormConstructFrame::TouchKeyboard(const std::string& sPrompt, const Variant& ctrl) {
    requireObject(Variant(agent_))->call("TouchKeyboard", sPrompt, ctrl);
}

void FormConstructFrame::PostDisable() {
    if (selectDialog_)
        selectDialog_->put("Enabled", false);
    if (reportDialog_)
        reportDialog_->put("Enabled", false);
    // Every other modal dialog open over this one too (direction, keypad, keyboard, messages).
    EnableModalDialogsOf(this, false);
    setEnabled(false);
}

void FormConstructFrame::PostEnable() {
    if (selectDialog_)
        selectDialog_->put("Enabled", true);
    else if (!transactionRunning_)
        PopToTop(this);
    // While it constructs the dialog stays hidden whatever the host calls: it comes back, enabled,
    // when the construction ends.
    if (reportDialog_)
        reportDialog_->put("Enabled", true);
    EnableModalDialogsOf(this, true);
    setEnabled(true);
}

void FormConstructFrame::ShowSelf() {
    IgnoringErrors([&] {
        if (selectDialog_)
            selectDialog_->call("SetFocus");
        else if (reportDialog_)
            reportDialog_->call("SetFocus");
        else if (const QList<Form*> open = OpenModalDialogsOf(this); !open.isEmpty())
            open.front()->activateWindow();  // the dialog the operator must answer first
        else if (!transactionRunning_)       // hidden on purpose while it constructs
            Show();
    });
}

void FormConstructFrame::Terminate() {
    auto keepAlive = KeepAlive();
    IgnoringErrors([&] {
        colSaveRows_.reset();
        colSaveColumns_.reset();
    });
    if (DispatchPtr select = std::move(selectDialog_))
        IgnoringErrors([&] { select->call("Terminate"); });
    if (DispatchPtr report = std::move(reportDialog_))
        IgnoringErrors([&] { report->call("Terminate"); });
    // Every other modal dialog open over this one ends as Cancel; the code that opened it
    // finds the agent gone when its show returns.
    IgnoringErrors([&] { CloseModalDialogsOf(this); });
    resultCode_ = ResultCancel;
    IgnoringErrors([&] { Unload(); });
}

// ---- Window events -------------------------------------------------------------------------

void FormConstructFrame::Form_Load() {
    ApplySystemFont(this);
    LoadCaptions();
    cmdOK_->setText(resText(ids::OK));
    cmdCancel_->setText(resText(ids::Cancel));
    cmdHelp_->setText(resText(ids::Help));
    SetHelpContextID(helpContextId_);
    RegisterWithScreenRes();
    ArrangeStandardButtons();
    SetUpFeatureSlots();
    FitHeightAndPlace();
}

void FormConstructFrame::ArrangeStandardButtons() {
    // A translation longer than the scaled width widens the whole row alike, never cuts.
    const TwipsRect frame = GeometryTwips(DataFrame());
    ArrangeButtonRow(cmdOK_, cmdCancel_, cmdHelp_, frame.left, frame.left + frame.width);
}

void FormConstructFrame::FitHeightAndPlace() {
    TwipsRect h = GeometryTwips(cmdHelp_);
    double chrome = FormHeightTwips() - ScaleHeightTwips();
    SetFormSizeTwips(FormWidthTwips(), h.top + h.height + ButtonGap + chrome);
    MoveFormTwips((ScreenWidthTwips() - FormWidthTwips()) / 4,
                  (ScreenHeightTwips() - FormHeightTwips()) / 4);
}

void FormConstructFrame::Form_QueryUnload(bool& cancel, UnloadMode mode) {
    if (mode == UnloadMode::Code)
        return;
    cmdCancel_Click();
    cancel = true;
}

void FormConstructFrame::Form_Unload() {
    agent_.reset();
    commonData_.reset();
    commonDataReady_ = false;
    featureLibrary_.reset();
}

void FormConstructFrame::cmdCancel_Click() {
    auto keepAlive = KeepAlive();
    resultCode_ = ResultCancel;
    RunHandler([&] {
        if (agent_)
            agent_->call("InternalFormClose");
    });
}

void FormConstructFrame::cmdOK_Click() {
    // One construction at a time: a second OK inside the first one's waits would interleave two
    // instruction streams in the host's buffer.
    if (transactionRunning_)
        return;
    auto keepAlive = KeepAlive();
    hide();
    transactionRunning_ = true;
    int16_t result = ResultCancel;
    {
        // Messages and the report opened by the construction belong to this dialog.
        ModalOwnerScope scope(this);
        result = RunConstructionTransaction();
    }
    transactionRunning_ = false;
    RunHandler([&] {
        if (result == ResultOK) {
            resultCode_ = ResultOK;
            if (agent_)
                agent_->call("InternalFormClose");
        } else if (agent_) {
            Show();
        }
    });
}

void FormConstructFrame::cmdHelp_Click() {
    RunHandler([&] { ShowHelpContext(this, helpContextId_); });
}

// ---- Feature selection step ----------------------------------------------------------------

void FormConstructFrame::RunFeatureSelection(
    int16_t slot, const std::function<void(Dispatch&)>& configure,
    const std::function<int16_t(Dispatch&)>& invokeSelection,
    const std::function<void(int16_t)>& afterwards) {
    auto keepAlive = KeepAlive();
    selectDialog_ = CreateSelectFeatureDialog();
    DispatchPtr select = selectDialog_;
    int16_t result = ResultCancel;
    try {
        select->call("Initialize", large_);
        currentSlot_ = slot;
        configure(*select);
        RefreshFeatureQuery();
        result = invokeSelection(*select);
    } catch (...) {
        // A selection dialog kept after a failed step would take ShowSelf and PostEnable.
        selectDialog_.reset();
        throw;
    }
    selectDialog_.reset();
    // The host may have terminated the agent while the selection was open: this dialog is
    // unloaded then and must not come back.
    if (!agent_)
        return;
    afterwards(result);
    // A message shown afterwards is as open to a Terminate: an unloaded dialog stays away.
    if (!agent_)
        return;
    BringToForeground(this);
    PopToTop(this);
}

// ---- Construction transaction --------------------------------------------------------------

int16_t FormConstructFrame::RunConstructionTransaction() {
    try {
        featureLibrary_ = createObject("QUESSOR.QUESSOR");
        if (!featureLibrary_->call("Initialize").toBool()) {
            showFrameMessage(IdFeatureLibraryFailed);
            return ResultCancel;
        }
        std::vector<std::string> instructions = ConstructionInstructions();
        auto accumulator = VariantArray::create({{0, 3}});
        accumulator->at({0}) = Variant::i2(3);
        hostError_ = false;

        const int32_t k = 1 + static_cast<int32_t>(instructions.size());
        if (k + 1 > 3)
            accumulator->redimPreserve(k + 1);
        for (int32_t index = 2; index <= k; ++index)
            SendAndCheck(*accumulator, index, instructions[index - 2]);
        if (hostError_)
            return ResultCancel;

        reportDialog_ = CreateInspectionReportDialog();
        DispatchPtr report = reportDialog_;
        std::vector<Variant> reportArgs{Variant::i2(ReportMode),  Variant(AutomationObject()),
                                        Variant(std::string()),   Variant(touch_),
                                        Variant(large_),          Variant(colSaveRows_),
                                        Variant(colSaveColumns_), Variant()};
        int16_t reportResult = report->invoke("Invoke", InvokeKind::Method, reportArgs).toInt16();
        reportDialog_.reset();
        if (reportResult == ResultCancel)
            return ResultCancel;

        const std::string name = reportArgs[2].toString();
        accumulator->at({1}) = "Construct" + name;
        SendAndCheck(*accumulator, k + 1, "SF " + name);
        const std::vector<std::string> reportCommands = ReportInstructions(reportArgs[7]);
        accumulator->redimPreserve(k + 1 + static_cast<int32_t>(reportCommands.size()));
        for (size_t j = 0; j < reportCommands.size(); ++j)
            SendAndCheck(*accumulator, k + 2 + static_cast<int32_t>(j), reportCommands[j]);
        try {
            HandOver(accumulator);
        } catch (const AutomationError& e) {
            // A list that did not reach the host or its file is no success: say why, and show
            // the dialog again.
            if (agent_)
                ShowMessage(e.description(), mb::OKOnly, GetResString(ids::MessageTitle));
            return ResultCancel;
        }
        return reportResult;
    } catch (const TransactionEnd& end) {
        return end.result;
    } catch (const std::exception& e) {
        // Anything else (a host object that cannot be created, a dialog missing) fails the
        // construction visibly instead of silently.
        if (agent_)
            ShowMessage(e.what(), mb::OKOnly, GetResString(ids::MessageTitle));
        return ResultCancel;
    }
}

void FormConstructFrame::SendAndCheck(VariantArray& accumulator, int32_t index,
                                      const std::string& instruction) {
    accumulator.at({index}) = instruction;
    bool sent = false;
    try {
        sent = agent_ && agent_->call("InternalSendCommand", instruction).toBool();
    } catch (const AutomationError&) {
        sent = false;  // the host refused the instruction outright
    }
    if (!sent)
        SendFailureExit();
    if (ChecksStatusAfter(index))
        CheckHostStatus();
}

std::vector<std::string> FormConstructFrame::ReportInstructions(const Variant& list) {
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

void FormConstructFrame::CheckHostStatus() {
    DispatchPtr commonData = MLB();
    // Without the host's common data there is no status to trust: stop without hand-over.
    if (!commonData)
        throw TransactionEnd{ResultCancel};
    try {
        if (commonData->get("S0").toInt32() != 0)
            hostError_ = true;
    } catch (const AutomationError&) {
        // A status that cannot be read is no success: the host's error, as a non-zero one.
        hostError_ = true;
    }
}

void FormConstructFrame::SendFailureExit() {
    // An agent gone means the host terminated us while the instruction was outstanding.
    if (agent_)
        showFrameMessage(IdSendFailed);
    throw TransactionEnd{ResultCancel};
}

void FormConstructFrame::HandOver(const std::shared_ptr<VariantArray>& accumulator) {
    if (hostError_ || !agent_)
        return;
    if (agent_->get("CADPathCommandFile").toString().empty())
        requireObject(Variant(Context()))->put("InstructionAccumulator", Variant(accumulator));
    else
        agent_->call("CommandsToCADPath", Variant(accumulator));
}

}  // namespace quorbel
