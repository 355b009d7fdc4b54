/*
 * Supplies the behaviour every construction dialog shares: Start stores the agent and screen
 * settings, the members callable by name pass work to the agent or its Context, and the window
 * handlers drive OK, Cancel and Help. OK hides the dialog and runs a ConstructionTransaction while
 * transactionRunning_ is set; PostEnable and ShowSelf check that flag and keep the dialog hidden
 * until the transaction ends. A subclass must call CreateStandardButtons from its constructor,
 * because Form_Load sets those buttons' captions and positions. Chosen features live in a two-row
 * table, with row 0 holding names and row 1 type codes, and one column per slot.
 */
#include "construct/FormConstructFrame.h"

#include <QPushButton>
#include <algorithm>

#include "automation/AutomationError.h"
#include "automation/ClassRegistry.h"
#include "automation/Collection.h"
#include "automation/HostProgIds.h"
#include "automation/VariantArray.h"
#include "construct/ConstructionDialogs.h"
#include "construct/ConstructionTransaction.h"
#include "construct/ControlObject.h"
#include "forms/ButtonRow.h"
#include "forms/FormAdaptor.h"
#include "forms/FormUtilities.h"
#include "forms/ModalDialogs.h"
#include "forms/ResText.h"
#include "forms/Twips.h"
#include "forms/modMessageBox.h"
#include "services/CommonStringIds.h"
#include "services/HelpService.h"
#include "services/IgnoringErrors.h"
#include "services/modStringRes.h"

namespace quorbel {

namespace {
constexpr int32_t IdCommonDataFailed = 121066;
// Twips left below the Help button when FitHeightAndPlace sizes the form.
constexpr double ButtonGap = 120;

// Shows the resource text in an OK-only box, with the common message title.
void showFrameMessage(int32_t id) {
    ShowMessage(GetResString(id), mb::OKOnly, GetResString(ids::MessageTitle));
}

}  // namespace

// The selected-feature table has rows 0 to 1 and columns 0 to slotCount - 1, so a slotCount of 2
// gives columns 0 and 1.
FormConstructFrame::FormConstructFrame(const QString& formName, int32_t helpContextId,
                                       int slotCount)
    : formName_(formName), helpContextId_(helpContextId) {
    setObjectName(formName);
    RegisterConstructionClasses();  // the sub-dialogs this dialog opens
    selectedFeatures_ = VariantArray::create({{0, 1}, {0, slotCount - 1}});
}

// Each button gets 1200 by 360 twips here, and ArrangeStandardButtons places them later. OK starts
// disabled, and only a subclass's own checks enable it.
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
    // A function-local static is built on the first call, and every instance shares it afterwards.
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
    // commonDataReady_ stays false here, so the first MLB call still creates and initializes a
    // common data object of its own.
    if (CreatesHostObjectsAtStart()) {
        commonData_ = createObject(progid::CommonData);
        featureLibrary_ = createObject(progid::FeatureLibrary);
    }
    agent_ = std::move(agent);
    measure_ = sMeasure;
    large_ = bLarge;
    touch_ = bTouch;
    colSaveRows_ = std::make_shared<Collection>();
    colSaveColumns_ = std::make_shared<Collection>();
    // Twips per pixel are rounded to the nearest whole number: 14.6 + 0.5 truncates to 15.
    screenRes_.Initialize(static_cast<int32_t>(ScreenWidthTwips()),
                          static_cast<int16_t>(TwipsPerPixelX() + 0.5));
    screenRes_.SetTouchScreen(bLarge);
    // Method 1 is current at the start, which matches the toolbar button that shows pressed.
    method_ = 1;
    Show();
    PopToTop(this);
}

// Without an agent there is no Context, and the result is null.
DispatchPtr FormConstructFrame::Context() const {
    return agent_ ? agent_->get("Context").toObject() : nullptr;
}

// Creates the common data object on first use and initializes it with the Context's process and
// handle. After a failed Initialize the message is shown, null is returned and commonDataReady_
// stays false, so the next call tries again with a fresh object.
DispatchPtr FormConstructFrame::MLB() {
    if (commonDataReady_)
        return commonData_;
    commonData_ = createObject(progid::CommonData);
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

// Converts the allowed type codes into an array of 2-byte integers, which is the form the host's
// feature queries take.
Variant FormConstructFrame::AllowedTypeList() const {
    std::vector<Variant> codes;
    for (int16_t t : allowedTypes_) codes.push_back(Variant::i2(t));
    return Variant(VariantArray::fromList(std::move(codes)));
}

// The first index is the row of the query table (0 for the name, 1 for the type code), and the
// second is the feature's position in that table.
Variant FormConstructFrame::Feature(int16_t iFeature, int32_t iIndex) const {
    return featureTable_.toArray()->at({iFeature, iIndex});
}

// The host fills the second argument by reference, so args[1] has to be copied back after the
// call. The call's return value is the number of matching features.
void FormConstructFrame::RefreshFeatureQuery() {
    DispatchPtr context = requireObject(Variant(Context()));
    std::vector<Variant> args{AllowedTypeList(), featureTable_};
    Variant count = context->invoke("FeatureQuery", InvokeKind::Method, args);
    featureTable_ = args[1];
    featureCount_ = count.toInt16();
}

// Uses the same by-reference pattern as RefreshFeatureQuery: vFeature receives whatever the host
// writes into args[1].
int16_t FormConstructFrame::GetLastFeature(Variant& vFeature) {
    DispatchPtr context = requireObject(Variant(Context()));
    std::vector<Variant> args{AllowedTypeList(), vFeature};
    Variant found = context->invoke("FeatureGetLast", InvokeKind::Method, args);
    vFeature = args[1];
    return found.toInt16();
}

// The selection dialog calls this back while it runs, so it writes to currentSlot_, which
// RunFeatureSelection set before the dialog opened.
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

// Disables the sub-dialogs before this form, so that nothing open over it still takes input.
void FormConstructFrame::PostDisable() {
    if (selectDialog_)
        selectDialog_->put("Enabled", false);
    if (reportDialog_)
        reportDialog_->put("Enabled", false);
    // Every other modal dialog open over this one too (direction, keypad, keyboard, messages).
    EnableModalDialogsOf(this, false);
    setEnabled(false);
}

// Only when no selection dialog is open and no construction is running does the frame come back to
// the top.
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

// Focus goes, in order, to the selection dialog, then the report, then the first open modal
// dialog, and otherwise the frame shows itself. Errors from dialogs that have already gone are
// ignored.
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

// keepAlive lasts until the function returns, across Unload. Each dialog pointer is moved out
// before its Terminate call, so a ShowSelf or PostEnable reached during that call finds no dialog.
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
    // The agent reads Cancel from ResultCode after a terminate.
    resultCode_ = ResultCancel;
    IgnoringErrors([&] { Unload(); });
}

// ---- Window events -------------------------------------------------------------------------

void FormConstructFrame::Form_Load() {
    // Captions come before ArrangeStandardButtons because the button row widens to fit their text.
    // FitHeightAndPlace comes last because it measures from the Help button's final position.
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

// The height is the Help button's bottom plus ButtonGap plus the non-client height. For example, a
// Help top of 3000, a height of 360, a gap of 120 and 400 of borders give 3880. The form sits a
// quarter of the free screen space from the left and top edges.
void FormConstructFrame::FitHeightAndPlace() {
    TwipsRect h = GeometryTwips(cmdHelp_);
    double chrome = FormHeightTwips() - ScaleHeightTwips();
    SetFormSizeTwips(FormWidthTwips(), h.top + h.height + ButtonGap + chrome);
    MoveFormTwips((ScreenWidthTwips() - FormWidthTwips()) / 4,
                  (ScreenHeightTwips() - FormHeightTwips()) / 4);
}

// A close from the user becomes a Cancel and is refused. The agent then closes the form through
// InternalFormClose, which counts as a code unload.
void FormConstructFrame::Form_QueryUnload(bool& cancel, UnloadMode mode) {
    if (mode == UnloadMode::Code)
        return;
    cmdCancel_Click();
    cancel = true;
}

// commonDataReady_ is reset with the object, so a later MLB call builds and initializes a new one.
void FormConstructFrame::Form_Unload() {
    agent_.reset();
    commonData_.reset();
    commonDataReady_ = false;
    featureLibrary_.reset();
}

// Sets the result before the agent closes the form, so ResultCode reads Cancel.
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
    // Hidden for the whole transaction; PostEnable and ShowSelf keep it hidden while
    // transactionRunning_ is set.
    hide();
    transactionRunning_ = true;
    int16_t result = ResultCancel;
    {
        // Messages and the report opened by the construction belong to this dialog.
        ModalOwnerScope scope(this);
        result = ConstructionTransaction(*this).run();
    }
    transactionRunning_ = false;
    // On success the agent is asked to close the form. Otherwise the dialog comes back for another
    // attempt, but only while an agent is still attached, since Form_Unload clears agent_ if the
    // host terminated meanwhile.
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
    // currentSlot_ is set before configure so that SetFeature callbacks land in that slot. The
    // feature query runs after configure because configure may change the allowed types.
    auto keepAlive = KeepAlive();
    selectDialog_ = createObject(SelectFeatureClass);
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

}  // namespace quorbel
