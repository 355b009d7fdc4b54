/*
 * Implements a modal dialog through which a host automation object picks one feature, several
 * features, or a reference-frame element. The host calls members by name through members():
 * Initialize and the enabling calls, then Invoke. Invoke loads the dialog, fills the
 * FeatureListModel from the parent's feature table, runs ShowModal, and finally writes the choice
 * back through the parent's SetFeature or the caller's vFeatures variable. The button and list
 * handlers record the outcome in result_ and in chosenName_/chosenType_ or chosenFeatures_ before
 * unloading. The measure toolbar sends an instruction to the host's agent, and it can add new
 * features to the list or close the dialog with the feature just measured.
 */
#include "select/FormSelectFeature.h"

#include <array>

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

#include "automation/AutomationError.h"
#include "forms/Beep.h"
#include "forms/ButtonRow.h"
#include "forms/FitCaption.h"
#include "forms/FormAdaptor.h"
#include "forms/FormUtilities.h"
#include "forms/ResText.h"
#include "forms/Twips.h"
#include "forms/modMessageBox.h"
#include "select/FeatureListModel.h"
#include "select/FeatureTypeCodes.h"
#include "select/MeasureGallery.h"
#include "select/modFeatureTypes.h"
#include "services/CommonStringIds.h"
#include "services/HelpService.h"
#include "services/IgnoringErrors.h"
#include "services/modStringRes.h"

namespace quorbel {

namespace {

// Resource string ids, read through resText and GetResString.
constexpr int32_t IdCaption = 121022;
constexpr int32_t IdNamedFeatureTab = 121023;
constexpr int32_t IdRefFrameFeatureTab = 121024;
constexpr int32_t IdMeasureFrame = 121025;
constexpr int32_t IdFeatSel = 121026;
constexpr int32_t IdRefFramePoint = 121027;
constexpr int32_t IdRefFrameAxis = 121028;
constexpr int32_t IdRefFramePlane = 121029;
constexpr int32_t IdNameColumn = 121002;
constexpr int32_t IdTypeColumn = 121003;
constexpr int32_t IdMeasureNotSent = 121069;

// Layout in twips.
constexpr double Gap = 120;
constexpr double StripLeft = 120;
constexpr double StripTop = 120;
constexpr double StripWidth = 7680;
constexpr double StripHeight = 4800;
constexpr double PanelLeft = 240;
constexpr double PanelTop = 600;
constexpr double PanelWidth = 7440;
constexpr double PanelHeight = 4200;
constexpr double ListWidth = 4440;
constexpr double NameColumnWidth = 2000;
constexpr double MeasureFrameLeft = 4560;
constexpr double MeasureFrameWidth = 2880;
constexpr double ToolbarLeft = 240;
constexpr double ToolbarTop = 420;
constexpr double ToolbarWidth = 2400;
// One row of buttons at load; the deferred resize opens the toolbar to its full height.
constexpr double ToolbarRowHeight = 580;
constexpr double ToolbarFullHeight = 3480;
constexpr double ToolButtonPitch = 1200;
constexpr double ToolButtonWidth = 1080;
constexpr double ToolButtonHeight = 540;
constexpr int ToolIconPixels = 24;
constexpr double RefFrameWidth = 2400;
constexpr double RefFramePitch = 2520;
// Each choice spans its frame's inner width, so that a long caption shrinks as little as it can.
constexpr double OptionLeft = 120;
constexpr double OptionTop = 360;
constexpr double OptionPitch = 420;
// 2400 - 120 - 60 = 2220 twips per choice.
constexpr double OptionWidth = RefFrameWidth - OptionLeft - 60;
constexpr double OptionHeight = 360;
// 120 + 4800 + 120 = 5040 twips: one gap below the tab strip.
constexpr double ButtonTop = StripTop + StripHeight + Gap;
constexpr double ButtonWidth = 1200;
constexpr double ButtonHeight = 360;
constexpr double CountGap = 60;
constexpr double CountWidth = 600;

// `frame` indexes fraRefFrame_. `name` and `type` are what cmdOK_Click returns for the choice.
struct RefFrameChoice {
    int frame;  // 0 point, 1 axis, 2 plane
    int32_t captionId;
    const char* name;
    int16_t type;
};

// The array position is both the option index used by SetDatumFeature and the order in which
// options stack inside their frame.
constexpr RefFrameChoice RefFrameChoices[FormSelectFeature::RefFrameChoiceCount] = {
    {0, 121030, "DP", ftype::Point}, {1, 121031, "XA", ftype::Line},
    {1, 121032, "YA", ftype::Line},  {1, 121033, "ZA", ftype::Line},
    {2, 121034, "XY", ftype::Plane}, {2, 121035, "YZ", ftype::Plane},
    {2, 121036, "ZX", ftype::Plane}};

constexpr const char* RefFrameNames[3] = {"fraRefFramePoint", "fraRefFrameAxis",
                                          "fraRefFramePlane"};
constexpr int32_t RefFrameCaptionIds[3] = {IdRefFramePoint, IdRefFrameAxis, IdRefFramePlane};

QString trimmedName(const Variant& name) {
    return QString::fromStdString(name.toString()).trimmed();
}

// Element (row, index) of the parent's feature table.
Variant featureAt(Dispatch& parent, int16_t row, int16_t index) {
    std::array<Variant, 2> args{Variant::i2(row), Variant::i2(index)};
    return parent.invoke("Feature", InvokeKind::PropertyGet, args);
}

// Shrinks the font of an option whose caption and check mark do not fit its width.
void fitOption(QRadioButton* option) {
    // Steps down by half a point and never below 6 points. A 9-point font can shrink at most six
    // times.
    constexpr double MinimumPoints = 6;
    QFont font = option->font();
    while (option->sizeHint().width() > option->width() &&
           font.pointSizeF() - 0.5 >= MinimumPoints) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
        option->setFont(font);
    }
}

// Fits every option, then gives them all the smallest font any of them needed: choices side by
// side read as one set.
void fitOptionsAlike(QRadioButton* const* options, int count) {
    // Expects at least one option.
    QFont smallest = options[0]->font();
    for (int i = 0; i < count; ++i) {
        fitOption(options[i]);
        if (options[i]->font().pointSizeF() < smallest.pointSizeF())
            smallest = options[i]->font();
    }
    for (int i = 0; i < count; ++i) options[i]->setFont(smallest);
}

}  // namespace

FormSelectFeature::FormSelectFeature() {
    setObjectName(QStringLiteral("FormSelectFeature"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    TabStrip1_ = AddControl<QTabWidget>(QStringLiteral("TabStrip1"));
    SetGeometryTwips(TabStrip1_, StripLeft, StripTop, StripWidth, StripHeight);
    TabStrip1_->addTab(new QWidget, QString());
    TabStrip1_->addTab(new QWidget, QString());
    // Tabs are found by these keys, not by position, because DisableRefFrameFeatures can remove
    // the second tab and shift indices.
    TabStrip1_->tabBar()->setTabData(0, NamedFeatureTab);
    TabStrip1_->tabBar()->setTabData(1, RefFrameFeatureTab);

    // The panels lie over the tab strip's page area, the one of the chosen tab in front.
    for (int i = 0; i < 2; ++i) {
        panel_[i] = AddControl<QWidget>(QStringLiteral("picSelectFeature"), i);
        panel_[i]->setAutoFillBackground(true);
    }
    // Only panel_[0] is placed here; Form_Load gives panel_[1] the same geometry.
    SetGeometryTwips(panel_[0], PanelLeft, PanelTop, PanelWidth, PanelHeight);
    CreateNamedFeaturePanel(panel_[0]);
    CreateRefFramePanel(panel_[1]);

    lblFeatSel_ = AddControl<QLabel>(QStringLiteral("lblFeatSel"));
    lblFeatSelCount_ = AddControl<QLabel>(QStringLiteral("lblFeatSelCount"));
    for (QLabel* label : {lblFeatSel_, lblFeatSelCount_}) {
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setVisible(false);
    }

    cmdOK_ = AddControl<QPushButton>(QStringLiteral("cmdOK"));
    cmdCancel_ = AddControl<QPushButton>(QStringLiteral("cmdCancel"));
    cmdHelp_ = AddControl<QPushButton>(QStringLiteral("cmdHelp"));
    for (QPushButton* b : {cmdOK_, cmdCancel_, cmdHelp_})
        SetGeometryTwips(b, 0, ButtonTop, ButtonWidth, ButtonHeight);
    cmdOK_->setEnabled(false);
    SetDefaultButton(cmdOK_);
    SetCancelButton(cmdCancel_);
    cmdResize_ = AddControl<QPushButton>(QStringLiteral("cmdResize"));
    cmdResize_->setVisible(false);
    cmdResize_->setAutoDefault(false);

    connect(cmdOK_, &QPushButton::clicked, this, &FormSelectFeature::cmdOK_Click);
    connect(cmdCancel_, &QPushButton::clicked, this, &FormSelectFeature::cmdCancel_Click);
    connect(cmdHelp_, &QPushButton::clicked, this, &FormSelectFeature::cmdHelp_Click);
    connect(cmdResize_, &QPushButton::clicked, this, &FormSelectFeature::cmdResize_Click);
    connect(TabStrip1_, &QTabWidget::currentChanged, this, &FormSelectFeature::TabStrip1_Click);

    // A first size only; ArrangeButtons sizes the form again at load from the laid-out buttons.
    SetFormSizeTwips(2 * StripLeft + StripWidth + NonClientWidthTwips(),
                     ButtonTop + ButtonHeight + Gap + NonClientHeightTwips());
}

void FormSelectFeature::CreateNamedFeaturePanel(QWidget* panel) {
    lvFeatures_ = AddControl<QTreeView>(QStringLiteral("lvFeatures"), panel);
    SetGeometryTwips(lvFeatures_, 0, 60, ListWidth, PanelHeight - 120);
    // Parented to the view, so the model is destroyed with it.
    features_ = new FeatureListModel(lvFeatures_);
    lvFeatures_->setModel(features_);
    lvFeatures_->setRootIsDecorated(false);
    lvFeatures_->setItemsExpandable(false);
    lvFeatures_->setUniformRowHeights(true);
    lvFeatures_->setSortingEnabled(false);
    lvFeatures_->setSelectionMode(QAbstractItemView::SingleSelection);
    lvFeatures_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvFeatures_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvFeatures_->setAllColumnsShowFocus(true);
    lvFeatures_->setIconSize(QSize(16, 16));
    lvFeatures_->setColumnWidth(0, ToPixelsX(NameColumnWidth));
    // The viewport filter sees mouse presses and releases, and the view filter sees key releases
    // (see eventFilter).
    lvFeatures_->viewport()->installEventFilter(this);
    lvFeatures_->installEventFilter(this);
    connect(lvFeatures_, &QTreeView::clicked, this, &FormSelectFeature::lvFeatures_ItemClick);
    connect(lvFeatures_, &QTreeView::pressed, this, [this] { UpdateSelectedCount(); });
    connect(lvFeatures_, &QTreeView::doubleClicked, this, &FormSelectFeature::lvFeatures_DblClick);

    fraMeasure_ = AddControl<QGroupBox>(QStringLiteral("fraMeasure"), panel);
    SetGeometryTwips(fraMeasure_, MeasureFrameLeft, 0, MeasureFrameWidth, PanelHeight - 60);
    tbMeasure_ = AddControl<QWidget>(QStringLiteral("tbMeasure"), fraMeasure_);
    SetGeometryTwips(tbMeasure_, ToolbarLeft, ToolbarTop, ToolbarWidth, ToolbarRowHeight);
    for (const MeasureButton& b : MeasureButtons()) {
        auto* button = AddControl<QToolButton>(QStringLiteral("tbMeasure"), b.index, tbMeasure_);
        button->setProperty("Key", QString::fromLatin1(b.key));
        button->setIcon(MeasureButtonIcon(b, ToolIconPixels));
        button->setIconSize(QSize(ToolIconPixels, ToolIconPixels));
        button->setAutoRaise(true);
        // Button indexes start at 1 and fill two per row: index 3 gives column 0, row 1, so it
        // sits at (0, 580) twips.
        const int column = (b.index - 1) % 2;
        const int row = (b.index - 1) / 2;
        SetGeometryTwips(button, column * ToolButtonPitch, row * ToolbarRowHeight, ToolButtonWidth,
                         ToolButtonHeight);
        measureButton_[b.index] = button;
        connect(button, &QToolButton::clicked, this,
                [this, index = b.index] { tbMeasure_ButtonClick(index); });
    }
}

void FormSelectFeature::CreateRefFramePanel(QWidget* panel) {
    QGroupBox** frames = fraRefFrame_;
    for (int f = 0; f < 3; ++f) {
        frames[f] = AddControl<QGroupBox>(QString::fromLatin1(RefFrameNames[f]), panel);
        // Frame height from the option count: the point frame is 360 + 420 + 120 = 900 twips, and
        // the others are 360 + 3 * 420 + 120 = 1740.
        const int options = f == 0 ? 1 : 3;
        SetGeometryTwips(frames[f], f * RefFramePitch, 0, RefFrameWidth,
                         OptionTop + options * OptionPitch + Gap);
    }
    // Next free row in each frame; the post-increment below moves the next option of that frame
    // down by OptionPitch.
    int row[3] = {0, 0, 0};
    for (int i = 0; i < RefFrameChoiceCount; ++i) {
        const int f = RefFrameChoices[i].frame;
        // Exclusive across the three frames: the click handler clears the others.
        optRefFrame_[i] = AddControl<QRadioButton>(QStringLiteral("optRefFrame"), i, frames[f]);
        optRefFrame_[i]->setAutoExclusive(false);
        SetGeometryTwips(optRefFrame_[i], OptionLeft, OptionTop + row[f]++ * OptionPitch,
                         OptionWidth, OptionHeight);
        connect(optRefFrame_[i], &QRadioButton::clicked, this, [this, i] { optRefFrame_Click(i); });
    }
}

// ---- Members called by name -----------------------------------------------------------------

const MemberTable<FormSelectFeature>& FormSelectFeature::members() {
    using F = FormSelectFeature;
    using M = MemberTable<F>;
    // The names the host calls through the automation adaptor. "Enabled" has both a putter and a
    // getter.
    static const M table{
        M::method("Initialize", &F::Initialize),
        M::method("SetDatumFeature", &F::SetDatumFeature),
        M::method("SetMeasure", &F::SetMeasure),
        M::method("DisableRefFrameFeatures", &F::DisableRefFrameFeatures),
        M::method("Invoke", &F::Invoke),
        M::method("Terminate", &F::Terminate),
        // The parent's PostDisable, PostEnable and ShowSelf while the dialog is open.
        M::putter("Enabled", &F::SetEnabledByHost),
        M::getter("Enabled", &F::isEnabled),
        M::method("SetFocus", &F::SetFocus),
    };
    return table;
}

DispatchPtr FormSelectFeature::CreateAutomationObject() {
    return MakeBorrowedAdaptor(this);
}

void FormSelectFeature::Initialize(bool bLarge) {
    // Twips per pixel is rounded to the nearest whole number before it is narrowed to int16_t.
    screenRes_.Initialize(static_cast<int32_t>(ScreenWidthTwips()),
                          static_cast<int16_t>(TwipsPerPixelX() + 0.5));
    screenRes_.SetTouchScreen(bLarge);
}

void FormSelectFeature::SetDatumFeature(int16_t iIndex, bool bValue) {
    // Indexes run from 0 to RefFrameChoiceCount - 1 and follow the order of RefFrameChoices.
    if (iIndex < 0 || iIndex >= RefFrameChoiceCount)
        throw AutomationError::standard(err::SubscriptOutOfRange, "FormSelectFeature");
    Load();
    optRefFrame_[iIndex]->setEnabled(bValue);
}

void FormSelectFeature::SetMeasure(int16_t iIndex, bool bValue) {
    // Toolbar indexes start at 1, matching the MeasureButton index under which the buttons were
    // stored.
    if (iIndex < 1 || iIndex > MeasureButtonCount)
        throw AutomationError::standard(err::SubscriptOutOfRange, "FormSelectFeature");
    Load();
    measureButton_[iIndex]->setEnabled(bValue);
}

void FormSelectFeature::DisableRefFrameFeatures() {
    Load();
    // Looked up by key, so a second call finds -1 and does nothing.
    const int index = TabIndexOfKey(RefFrameFeatureTab);
    if (index >= 0)
        TabStrip1_->removeTab(index);
}

int16_t FormSelectFeature::Invoke(int16_t iMode, DispatchPtr dlgParent, const std::string& sMeasure,
                                  const Variant& vMultiSelect, Variant* vFeatures) {
    parent_ = std::move(dlgParent);
    measure_ = sMeasure;
    // vMultiSelect does two jobs: its truth turns on multiple selection, and its number is the
    // least count OK accepts. Passing 3 means multiple selection with at least three chosen;
    // leaving it out means single selection with a minimum of 1.
    multiSelect_ = !vMultiSelect.isMissing() && vMultiSelect.toBool();
    minimumCount_ = vMultiSelect.isMissing() ? int16_t(1) : vMultiSelect.toInt16();
    Load();
    DispatchPtr parent = requireObject(Variant(parent_));

    if (multiSelect_) {
        lblFeatSel_->setVisible(true);
        lblFeatSelCount_->setVisible(true);
        // Multiple selection works only on the named-feature list, so the reference-frame tab is
        // removed.
        if (TabStrip1_->count() > 1)
            DisableRefFrameFeatures();
        cmdOK_->setEnabled(false);
    }
    // A missing or non-array vFeatures fills the list with nothing pre-chosen or pre-selected.
    FillFeatureList(vFeatures && vFeatures->isArray() ? vFeatures->toArray() : nullptr);
    UpdateSelectedCount();

    DispatchPtr agent = requireObject(parent->get("Agent"));
    // A non-empty command file path marks offline programming.
    if (!agent->get("CADPathCommandFile").toString().empty()) {
        // Programming offline: nothing can be measured.
        for (int i = 1; i <= MeasureButtonCount; ++i) measureButton_[i]->setEnabled(false);
    }

    // Returns after a handler unloads the dialog; by then result_ holds the outcome.
    ShowModal();

    // parent_ is null if Terminate ran during the modal loop, and then nothing is written back.
    if (result_ == ResultOK && parent_) {
        if (multiSelect_) {
            if (vFeatures)
                ReturnChosenFeatures(*vFeatures);
        } else {
            parent_->call("SetFeature", chosenName_, Variant::i2(chosenType_));
        }
    }
    parent_.reset();
    return result_;
}

void FormSelectFeature::SetFocus() {
    activateWindow();
    setFocus();
}

// Cancels without writing back. Errors from Unload are swallowed, so the host's call always
// returns.
void FormSelectFeature::Terminate() {
    parent_.reset();
    result_ = ResultCancel;
    IgnoringErrors([&] { Unload(); });
}

// ---- Loading --------------------------------------------------------------------------------

void FormSelectFeature::Form_Load() {
    // Order matters: captions are loaded before FitLongCaptions measures them, and the toolbar's
    // full height waits for the posted cmdResize_ click, after the dialog is shown.
    ApplySystemFont(this);
    const TwipsRect panel = GeometryTwips(panel_[0]);
    // The reference-frame panel takes the named panel's place, so ShowPanel only swaps which one
    // is visible.
    SetGeometryTwips(panel_[1], panel.left, panel.top, panel.width, panel.height);
    screenRes_.SetLabel(TabStrip1_);
    screenRes_.SetLabel(lvFeatures_);
    screenRes_.SetAllLabels(this);
    screenRes_.SetAllCommands(this);
    ArrangeButtons();
    CenterForm(this);
    ShowPanel(NamedFeatureTab);
    LoadCaptions();
    FitLongCaptions();
    SetHelpContextID(HelpContextId);
    PostButtonClick(cmdResize_);
    UpdateSelectedCount();
}

// Spreads the three buttons across the tab strip's width, then sizes the form to end one Gap below
// the Help button. The title bar and frame are added as the difference between the form height and
// its inner height.
void FormSelectFeature::ArrangeButtons() {
    const TwipsRect strip = GeometryTwips(TabStrip1_);
    ArrangeButtonRow(cmdOK_, cmdCancel_, cmdHelp_, strip.left, strip.left + strip.width);
    const TwipsRect h = GeometryTwips(cmdHelp_);
    const double chrome = FormHeightTwips() - ScaleHeightTwips();
    SetFormSizeTwips(2 * strip.left + strip.width + NonClientWidthTwips(),
                     h.top + h.height + Gap + chrome);
}

void FormSelectFeature::FitLongCaptions() {
    // A long translation widens the button row and shrinks a choice's font, never cuts.
    ArrangeButtons();
    fitOptionsAlike(optRefFrame_, RefFrameChoiceCount);
    FitTitle(fraMeasure_);
    for (QGroupBox* frame : fraRefFrame_) FitTitle(frame);
    // The count sits left of the buttons, on their row, right after its label.
    const TwipsRect strip = GeometryTwips(TabStrip1_);
    const TwipsRect h = GeometryTwips(cmdHelp_);
    // The count label follows the caption's own width, so a longer translation pushes the count to
    // the right instead of overlapping it.
    const double width = ToTwipsX(lblFeatSel_->sizeHint().width());
    SetGeometryTwips(lblFeatSel_, strip.left, h.top, width, h.height);
    SetGeometryTwips(lblFeatSelCount_, strip.left + width + CountGap, h.top, CountWidth, h.height);
}

void FormSelectFeature::LoadCaptions() {
    setWindowTitle(resText(IdCaption));
    TabStrip1_->setTabText(TabIndexOfKey(NamedFeatureTab), resText(IdNamedFeatureTab));
    if (int ref = TabIndexOfKey(RefFrameFeatureTab); ref >= 0)
        TabStrip1_->setTabText(ref, resText(IdRefFrameFeatureTab));
    fraMeasure_->setTitle(resText(IdMeasureFrame));
    for (int f = 0; f < 3; ++f) fraRefFrame_[f]->setTitle(resText(RefFrameCaptionIds[f]));
    for (int i = 0; i < RefFrameChoiceCount; ++i)
        optRefFrame_[i]->setText(resText(RefFrameChoices[i].captionId));
    for (const MeasureButton& b : MeasureButtons())
        measureButton_[b.index]->setToolTip(resText(b.tooltipId));
    features_->SetHeaders(resText(IdNameColumn), resText(IdTypeColumn));
    lblFeatSel_->setText(resText(IdFeatSel));
    cmdOK_->setText(resText(ids::OK));
    cmdCancel_->setText(resText(ids::Cancel));
    cmdHelp_->setText(resText(ids::Help));
}

void FormSelectFeature::cmdResize_Click() {
    // Runs once the dialog is on the screen: only then does the toolbar keep its full height.
    // A dialog its owner has already dropped (a selection step that failed before it was shown)
    // is deleted by the events processed here: stop as soon as it is gone.
    auto keepAlive = KeepAlive();
    // The QPointer turns null if processEvents deletes the dialog, and it is checked after each
    // call.
    QPointer<FormSelectFeature> self(this);
    QCoreApplication::processEvents();
    if (!self || !IsLoaded())
        return;
    ResizeTwips(tbMeasure_, GeometryTwips(tbMeasure_).width, ToolbarFullHeight);
    QCoreApplication::processEvents();
    if (!self)
        return;
    fraMeasure_->repaint();
    panel_[0]->repaint();
    repaint();
}

// ---- Tabs and panels ------------------------------------------------------------------------

int FormSelectFeature::TabIndexOfKey(int tabKey) const {
    // Linear search over the tab data; -1 when no tab carries the key.
    for (int i = 0; i < TabStrip1_->count(); ++i)
        if (TabStrip1_->tabBar()->tabData(i).toInt() == tabKey)
            return i;
    return -1;
}

int FormSelectFeature::CurrentTabKey() const {
    return TabStrip1_->tabBar()->tabData(TabStrip1_->currentIndex()).toInt();
}

void FormSelectFeature::ShowPanel(int tabKey) {
    // Any key other than RefFrameFeatureTab brings the named-feature panel to the front.
    QWidget* front = panel_[tabKey == RefFrameFeatureTab ? 1 : 0];
    QWidget* back = panel_[tabKey == RefFrameFeatureTab ? 0 : 1];
    back->setVisible(false);
    front->setVisible(true);
    front->raise();
}

void FormSelectFeature::TabStrip1_Click() {
    const int key = CurrentTabKey();
    ShowPanel(key);
    if (key == RefFrameFeatureTab) {
        // On the reference-frame tab OK is always enabled; cmdOK_Click itself returns when no
        // choice is checked.
        cmdOK_->setEnabled(true);
        ChooseFirstEnabledRefFrame();
    } else {
        // Back on the list, OK follows the list selection again.
        cmdOK_->setEnabled(SelectedRow() >= 0);
    }
}

// When every option is disabled, none is checked, and OK on this tab does nothing.
void FormSelectFeature::ChooseFirstEnabledRefFrame() {
    for (int i = 0; i < RefFrameChoiceCount; ++i) {
        if (optRefFrame_[i]->isEnabled()) {
            optRefFrame_Click(i);
            return;
        }
    }
}

void FormSelectFeature::optRefFrame_Click(int index) {
    // Manual exclusivity: the options sit in three different frames, so Qt's auto-exclusion,
    // switched off at creation, would not span them.
    for (int i = 0; i < RefFrameChoiceCount; ++i) optRefFrame_[i]->setChecked(i == index);
}

// ---- The feature list -----------------------------------------------------------------------

void FormSelectFeature::FillFeatureList(const std::shared_ptr<VariantArray>& givenTable) {
    // The type names are reloaded on every fill, so the type column reflects the current table.
    LoadFeatureTypeNames(typeNames_);
    features_->SetTypeNames(typeNames_);
    // The names of the given table, looked up once per entry.
    QSet<QString> given;
    if (givenTable && givenTable->dimensions() == 2) {
        // Reads row 0, the names, across the second dimension's bounds of a 2-D table. A table of
        // any other shape contributes no names.
        for (int32_t j = givenTable->lowerBound(2); j <= givenTable->upperBound(2); ++j)
            given.insert(QString::fromStdString(givenTable->at({0, j}).toString()));
    }

    using Mark = FeatureListModel::Mark;
    Dispatch& parent = *parent_;
    const int16_t count = parent.get("FeatureCount").toInt16();
    int selected = -1;
    features_->BeginFill(count);
    for (int16_t i = 0; i < count; ++i) {
        const int16_t code = featureAt(parent, 1, i).toInt16();
        const QString name = trimmedName(featureAt(parent, 0, i));
        const bool inTable = givenTable && given.contains(name);
        // Codes outside 0 to LastListedFeatureType are shown with the "FNULL" picture and cannot
        // be returned.
        const bool listed = code >= 0 && code <= LastListedFeatureType;
        Mark mark = listed ? Mark::Listed : Mark::Unknown;
        // An entry the list cannot return is never shown as chosen.
        if (multiSelect_ && inTable && mark == Mark::Listed)
            mark = Mark::Chosen;
        // A name the host reported before is listed once.
        const int row = features_->Append(name, code, mark);
        // In single selection, the last listed row whose name is in the table becomes the current
        // row; rows dropped as duplicates are skipped.
        if (row >= 0 && !multiSelect_ && inTable)
            selected = row;
    }
    features_->EndFill();
    if (selected >= 0) {
        const QModelIndex entry = features_->index(selected, 0);
        // Setting the current index also selects the row, which UpdateSelectedCount then counts as
        // one.
        lvFeatures_->setCurrentIndex(entry);
        lvFeatures_->scrollTo(entry);
    }
}

void FormSelectFeature::AddNewFeaturesOnTop(Dispatch& parent) {
    using Mark = FeatureListModel::Mark;
    // The parent's feature query is refreshed first, so FeatureCount and Feature include what was
    // just measured.
    parent.call("RefreshFeatureQuery");
    const int16_t count = parent.get("FeatureCount").toInt16();
    // From the last to the first, each on top: the newest ends up first.
    for (int16_t i = count - 1; i >= 0; --i) {
        const int16_t code = featureAt(parent, 1, i).toInt16();
        const QString name = trimmedName(featureAt(parent, 0, i));
        const bool unknown = code < 0 || code > LastChosenImageFeatureType;
        // InsertOnTop skips names already listed, so only new features appear. If two new features
        // come at host positions 0 and 1, position 1 is inserted first and position 0 goes above
        // it, keeping the host's order at the top. Codes beyond LastChosenImageFeatureType are
        // marked Unknown.
        features_->InsertOnTop(name, code, unknown ? Mark::Unknown : Mark::Listed);
    }
}

int FormSelectFeature::SelectedRow() const {
    const QModelIndexList rows = lvFeatures_->selectionModel()->selectedRows();
    // The view allows a single selection, so at most one row comes back.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void FormSelectFeature::UpdateSelectedCount() {
    int16_t count = 0;
    if (multiSelect_) {
        count = static_cast<int16_t>(features_->ChosenCount());
        // With a minimum of 2 and one row chosen, OK stays disabled.
        cmdOK_->setEnabled(count >= minimumCount_);
    } else {
        count = SelectedRow() >= 0 ? 1 : 0;
        cmdOK_->setEnabled(count == 1);
    }
    ShowCount(count);
}

void FormSelectFeature::ShowCount(int16_t count) {
    // selectedCount_ is also what cmdOK_Click uses to size the returned table in multiple
    // selection.
    selectedCount_ = count;
    lblFeatSelCount_->setText(QString::number(count));
}

void FormSelectFeature::lvFeatures_ItemClick(const QModelIndex& item) {
    using Mark = FeatureListModel::Mark;
    if (multiSelect_ && item.isValid()) {
        const int row = item.row();
        // A click toggles a row between Listed and Chosen, and SetMark keeps the model's chosen
        // count in step.
        switch (features_->MarkOf(row)) {
            case Mark::Unknown:
                Beep();  // a type the list cannot return cannot be chosen
                break;
            case Mark::Chosen:
                features_->SetMark(row, Mark::Listed);
                break;
            case Mark::Listed:
                features_->SetMark(row, Mark::Chosen);
                break;
        }
    }
    UpdateSelectedCount();
}

void FormSelectFeature::lvFeatures_DblClick() {
    if (cmdOK_->isEnabled() && SelectedRow() >= 0)
        cmdOK_Click();
}

bool FormSelectFeature::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lvFeatures_->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            // Only presses on empty space are handled here; a press on an entry goes on to the
            // view.
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!lvFeatures_->indexAt(mouse->position().toPoint()).isValid()) {
                // A press beside the entries selects nothing.
                lvFeatures_->clearSelection();
                cmdOK_->setEnabled(false);
                ShowCount(0);
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            UpdateSelectedCount();
        }
    } else if (watched == lvFeatures_ && event->type() == QEvent::KeyRelease) {
        UpdateSelectedCount();
    }
    // Always defers to the base filter, so the view still receives every event it watches.
    return Form::eventFilter(watched, event);
}

// ---- Buttons --------------------------------------------------------------------------------

void FormSelectFeature::cmdOK_Click() {
    if (CurrentTabKey() == RefFrameFeatureTab) {
        int choice = -1;
        // The loop stops at the first checked option; optRefFrame_Click keeps at most one checked.
        for (int i = 0; i < RefFrameChoiceCount && choice < 0; ++i)
            if (optRefFrame_[i]->isChecked())
                choice = i;
        if (choice < 0)
            return;  // every choice switched off: nothing to return
        chosenName_ = RefFrameChoices[choice].name;
        chosenType_ = RefFrameChoices[choice].type;
    } else if (multiSelect_) {
        // A 2 x selectedCount_ table: row 0 holds names, row 1 holds codes. If more rows are
        // chosen than selectedCount_ allows, for example after a press beside the entries set the
        // count to 0, redimPreserve widens the table one column at a time.
        chosenFeatures_ = VariantArray::create({{0, 1}, {0, selectedCount_ - 1}});
        int32_t column = 0;
        for (int row = 0; row < features_->rowCount(); ++row) {
            if (features_->MarkOf(row) != FeatureListModel::Mark::Chosen)
                continue;
            if (column > chosenFeatures_->upperBound(2))
                chosenFeatures_->redimPreserve(column);
            chosenFeatures_->at({0, column}) = features_->Name(row).toStdString();
            chosenFeatures_->at({1, column}) = Variant::i2(features_->Code(row));
            ++column;
        }
    } else {
        const int row = SelectedRow();
        if (row < 0)
            return;
        if (features_->MarkOf(row) == FeatureListModel::Mark::Unknown)
            return;  // a type the host's constructions do not know
        chosenName_ = features_->Name(row).toStdString();
        chosenType_ = features_->Code(row);
    }
    // Invoke reads result_ after ShowModal returns, so the result must be set before Unload.
    result_ = ResultOK;
    Unload();
}

void FormSelectFeature::cmdCancel_Click() {
    result_ = ResultCancel;
    Unload();
}

void FormSelectFeature::cmdHelp_Click() {
    RunHandler([&] { ShowHelpContext(this, HelpContextId); });
}

void FormSelectFeature::Form_QueryUnload(bool& cancel, UnloadMode mode) {
    // Any unload not started from code, such as the title bar's close button, counts as a cancel.
    // The OK path unloads from code and keeps ResultOK.
    if (mode != UnloadMode::Code)
        result_ = ResultCancel;
}

void FormSelectFeature::ReturnChosenFeatures(Variant& features) const {
    // The caller's variable receives a table of exactly the chosen features.
    features = Variant(chosenFeatures_ ? chosenFeatures_->clone()
                                       : VariantArray::create({{0, 1}, {0, -1}}));
}

// ---- Measuring a new feature ----------------------------------------------------------------

void FormSelectFeature::tbMeasure_ButtonClick(int index) {
    // The key stored on the button at creation selects the MeasureButton. RunHandler wraps the
    // call the same way it wraps the Help button.
    RunHandler(
        [&] { MeasureFeature(measureButton_[index]->property("Key").toString().toStdString()); });
}

void FormSelectFeature::MeasureFeature(const std::string& key) {
    // The host may terminate us while it measures; stay alive until this handler returns.
    auto keepAlive = KeepAlive();
    if (const MeasureButton* button = FindMeasureButton(key); button && parent_) {
        // The instruction is "AG " followed by the measure text given to Invoke and the button's
        // kind.
        const std::string instruction = "AG " + measure_ + button->kind;
        bool sent = false;
        try {
            DispatchPtr agent = requireObject(parent_->get("Agent"));
            sent = agent->call("InternalSendCommand", instruction, false).toBool();
        } catch (const AutomationError&) {
            sent = false;  // the host refused the instruction outright
        }
        if (!sent) {
            // A refused instruction shows a message and closes the dialog as a cancel.
            ShowMessage(GetResString(IdMeasureNotSent), mb::OKOnly,
                        GetResString(ids::MessageTitle));
            Terminate();
            return;
        }
        // The operator may have closed the dialog while the host measured: then its result is
        // what the operator chose, and the new feature only joins the host's list.
        if (!parent_ || !IsLoaded())
            return;
        DispatchPtr parent = parent_;
        DispatchPtr commonData = parent->get("MLB").toObject();
        // Only when the host's common data reports S0 as 0 does the list react to the measurement;
        // otherwise the dialog just comes back to the front.
        if (commonData && commonData->get("S0").toInt32() == 0) {
            if (multiSelect_) {
                AddNewFeaturesOnTop(*parent);
            } else {
                std::vector<Variant> args{Variant()};
                // GetLastFeature fills its one argument with an array: the name at its lower bound
                // and the type code right after it. A nonzero return closes the dialog with that
                // feature as the single choice.
                if (parent->invoke("GetLastFeature", InvokeKind::Method, args).toInt16() != 0) {
                    auto last = args[0].toArray();
                    chosenName_ = trimmedName(last->at({last->lowerBound()})).toStdString();
                    chosenType_ = last->at({last->lowerBound() + 1}).toInt16();
                    result_ = ResultOK;
                    Unload();
                    return;
                }
            }
        }
    }
    // Brings the dialog back in front of the host after the measurement.
    repaint();
    activateWindow();
    setFocus();
    PopToTop(this);
}

}  // namespace quorbel
