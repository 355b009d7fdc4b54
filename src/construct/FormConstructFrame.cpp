#include "construct/FormConstructFrame.h"

#include <QPushButton>
#include <algorithm>

#include "automation/AutomationError.h"
#include "automation/ClassRegistry.h"
#include "automation/Collection.h"
#include "automation/IgnoringErrors.h"
#include "automation/VariantArray.h"
#include "construct/ControlObject.h"
#include "construct/SubDialogs.h"
#include "forms/Twips.h"
#include "forms/modFormUtilities.h"
#include "forms/modMessageBox.h"
#include "services/CommonStringIds.h"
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
    auto* ok = AddControl<QPushButton>("cmdOK");
    auto* cancel = AddControl<QPushButton>("cmdCancel");
    auto* help = AddControl<QPushButton>("cmdHelp");
    for (QPushButton* b : {ok, cancel, help}) ResizeTwips(b, 1200, 360);
    ok->setEnabled(false);
    SetDefaultButton(ok);
    SetCancelButton(cancel);
    connect(ok, &QPushButton::clicked, this, &FormConstructFrame::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &FormConstructFrame::cmdCancel_Click);
    connect(help, &QPushButton::clicked, this, &FormConstructFrame::cmdHelp_Click);
}

QPushButton* FormConstructFrame::OkButton() const {
    return Control<QPushButton>("cmdOK");
}

// ---- Operations called by name -------------------------------------------------------------

const MemberTable<FormConstructFrame>& FormConstructFrame::members() {
    using F = FormConstructFrame;
    using K = InvokeKind;
    using Args = std::span<Variant>;
    static const MemberTable<F> table{
        {"Start", K::Method,
         [](F& f, Args a) {
             f.Start(argAt(a, 0).toObject(), argAt(a, 1).toString(), argAt(a, 2).toBool(),
                     argAt(a, 3).toBool());
             return Variant();
         }},
        {"Agent", K::PropertyGet, [](F& f, Args) { return Variant(f.Agent()); }},
        {"Context", K::PropertyGet, [](F& f, Args) { return Variant(f.Context()); }},
        {"MLB", K::PropertyGet, [](F& f, Args) { return Variant(f.MLB()); }},
        {"FMC", K::PropertyGet, [](F& f, Args) { return Variant(f.FMC()); }},
        {"FeatureCount", K::PropertyGet, [](F& f, Args) { return Variant::i2(f.FeatureCount()); }},
        {"Feature", K::PropertyGet,
         [](F& f, Args a) { return f.Feature(argAt(a, 0).toInt16(), argAt(a, 1).toInt32()); }},
        MemberTable<F>::Action("RefreshFeatureQuery", &F::RefreshFeatureQuery),
        {"GetLastFeature", K::Method,
         [](F& f, Args a) { return Variant::i2(f.GetLastFeature(refArg(a, 0))); }},
        {"SetFeature", K::Method,
         [](F& f, Args a) {
             f.SetFeature(argAt(a, 0).toString(), argAt(a, 1).toInt16());
             return Variant();
         }},
        {"InternalSendCommand", K::Method,
         [](F& f, Args a) { return Variant(f.InternalSendCommand(argAt(a, 0))); }},
        {"TouchKeyboard", K::Method,
         [](F& f, Args a) {
             f.TouchKeyboard(argAt(a, 0).toString(), argAt(a, 1));
             return Variant();
         }},
        MemberTable<F>::Action("PostDisable", &F::PostDisable),
        MemberTable<F>::Action("PostEnable", &F::PostEnable),
        MemberTable<F>::Action("ShowSelf", &F::ShowSelf),
        MemberTable<F>::Action("Terminate", &F::Terminate),
        // Used by an agent released while it still holds its dialog.
        {"Unload", K::Method,
         [](F& f, Args) {
             f.Unload();
             return Variant();
         }},
        {"ResultCode", K::PropertyGet, [](F& f, Args) { return Variant::i2(f.ResultCode()); }},
    };
    return table;
}

Variant FormConstructFrame::invokeMember(std::string_view member, InvokeKind kind,
                                         std::span<Variant> args) {
    return members().invoke(*this, member, kind, args);
}

void FormConstructFrame::Start(DispatchPtr agent, const std::string& sMeasure, bool bLarge,
                               bool bTouch) {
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
    setEnabled(false);
}

void FormConstructFrame::PostEnable() {
    if (!selectDialog_)
        PopToTop(this);
    else
        selectDialog_->put("Enabled", true);
    if (reportDialog_)
        reportDialog_->put("Enabled", true);
    setEnabled(true);
}

void FormConstructFrame::ShowSelf() {
    IgnoringErrors([&] {
        if (selectDialog_)
            selectDialog_->call("SetFocus");
        else if (reportDialog_)
            reportDialog_->call("SetFocus");
        else if (!transactionRunning_)  // hidden on purpose while it constructs
            Show();
    });
}

void FormConstructFrame::Terminate() {
    auto self = shared_from_this();
    IgnoringErrors([&] {
        colSaveRows_.reset();
        colSaveColumns_.reset();
    });
    if (DispatchPtr select = std::move(selectDialog_))
        IgnoringErrors([&] { select->call("Terminate"); });
    if (DispatchPtr report = std::move(reportDialog_))
        IgnoringErrors([&] { report->call("Terminate"); });
    resultCode_ = ResultCancel;
    IgnoringErrors([&] { Unload(); });
}

// ---- Window events -------------------------------------------------------------------------

void FormConstructFrame::Form_Load() {
    ApplySystemFont(this);
    LoadCaptions();
    Control<QPushButton>("cmdOK")->setText(QString::fromStdString(GetResString(ids::OK)));
    Control<QPushButton>("cmdCancel")->setText(QString::fromStdString(GetResString(ids::Cancel)));
    Control<QPushButton>("cmdHelp")->setText(QString::fromStdString(GetResString(ids::Help)));
    RegisterWithScreenRes();
    ArrangeStandardButtons();
    SetUpFeatureSlots();
    FitHeightAndPlace();
}

void FormConstructFrame::ArrangeStandardButtons() {
    auto* help = Control<QPushButton>("cmdHelp");
    auto* cancel = Control<QPushButton>("cmdCancel");
    auto* ok = Control<QPushButton>("cmdOK");
    WidenToCaptions({ok, cancel, help});
    TwipsRect frame = GeometryTwips(Control<QWidget>("fraData"));
    TwipsRect h = GeometryTwips(help);
    double helpLeft = frame.left + frame.width - h.width;
    MoveTwips(help, helpLeft, h.top);
    double cancelLeft = helpLeft - ButtonGap - GeometryTwips(cancel).width;
    MoveTwips(cancel, cancelLeft, h.top);
    MoveTwips(ok, cancelLeft - ButtonGap - GeometryTwips(ok).width, h.top);
}

void FormConstructFrame::WidenToCaptions(const std::vector<QPushButton*>& buttons) {
    // A translation longer than the scaled width widens the whole row alike, never cuts.
    int width = 0;
    for (QPushButton* b : buttons)
        width = std::max({width, b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 16});
    for (QPushButton* b : buttons) b->resize(width, b->height());
}

void FormConstructFrame::FitHeightAndPlace() {
    TwipsRect h = GeometryTwips(Control<QWidget>("cmdHelp"));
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
    auto self = shared_from_this();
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
    auto self = shared_from_this();
    hide();
    transactionRunning_ = true;
    int16_t result = RunConstructionTransaction();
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
    auto self = shared_from_this();
    selectDialog_ = CreateSelectFeatureDialog();
    DispatchPtr select = selectDialog_;
    select->call("Initialize", large_);
    currentSlot_ = slot;
    configure(*select);
    RefreshFeatureQuery();
    int16_t result = invokeSelection(*select);
    selectDialog_.reset();
    // The host may have terminated the agent while the selection was open: this dialog is
    // unloaded then and must not come back.
    if (!agent_)
        return;
    afterwards(result);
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
        std::vector<Variant> reportArgs{Variant::i2(ReportMode),  Variant(shared_from_this()),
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
        try {
            std::vector<Variant> reportCommands = reportArgs[7].toArray()->toList();
            accumulator->redimPreserve(k + 1 + static_cast<int32_t>(reportCommands.size()));
            for (size_t j = 0; j < reportCommands.size(); ++j)
                SendAndCheck(*accumulator, k + 2 + static_cast<int32_t>(j),
                             reportCommands[j].toString());
        } catch (const AutomationError&) {
            // No usable instruction list from the report: hand over what was sent.
        }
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

void FormConstructFrame::CheckHostStatus() {
    DispatchPtr commonData = MLB();
    // Without the host's common data there is no status to trust: stop without hand-over.
    if (!commonData)
        throw TransactionEnd{ResultCancel};
    if (commonData->get("S0").toInt32() != 0)
        hostError_ = true;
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
