/*
 * An inspection report dialog that an agent opens for its host through Invoke. Invoke binds the
 * owner, FMC, MLB and Context objects, loads the form, prepares the report from host values,
 * stored defaults and the program file, runs it modally and, on OK or Repeat, hands back the
 * feature name and report instructions. The operator picks headings on the Format page and works
 * the grid of values on a second page. Button handlers run through Handle, which absorbs
 * ReportClosed when the host ends the agent in the middle of a call. Form_Unload drops every host
 * reference, and send throws ReportClosed once a host call has left the owner or MLB unbound.
 */
#include "report/FormInspectionRpt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <charconv>

#include "automation/AutomationError.h"
#include "automation/VariantArray.h"
#include "forms/Beep.h"
#include "forms/ButtonRow.h"
#include "forms/FitCaption.h"
#include "forms/FormAdaptor.h"
#include "forms/FormUtilities.h"
#include "forms/KeyFilter.h"
#include "forms/ResText.h"
#include "forms/Twips.h"
#include "forms/modMessageBox.h"
#include "report/HostFeatureGeometry.h"
#include "report/ReportGraph.h"
#include "report/ReportGraphArea.h"
#include "report/TextControlObject.h"
#include "report/modRptResults.h"
#include "select/modFeatureTypes.h"
#include "services/CommonStringIds.h"
#include "services/HelpService.h"
#include "services/IgnoringErrors.h"
#include "services/Log.h"
#include "services/RegEntry.h"
#include "services/modStringRes.h"

namespace quorbel {

namespace {

// Resource string IDs for captions and messages, read through resText and GetResString.
constexpr int32_t IdCaption = 121001;
constexpr int32_t IdFeatureName = 121002;
constexpr int32_t IdFeatureType = 121003;
constexpr int32_t IdSeqNum = 121004;
constexpr int32_t IdIDData = 121005;
constexpr int32_t IdColHead = 121011;
constexpr int32_t IdUnused = 121012;
constexpr int32_t IdOK = 121016;
constexpr int32_t IdCancel = 121017;
constexpr int32_t IdNameRefused = 121048;
constexpr int32_t IdNameUsed = 121058;
constexpr int32_t IdNoProgramFile = 121059;
constexpr int32_t IdSequenceNotSaved = 121061;
constexpr int32_t IdShowValues = 121070;
constexpr int32_t IdShowGraph = 121071;
constexpr int32_t IdFormatTab = 121072;
constexpr int32_t IdNominalsTab = 121073;
constexpr int32_t IdHeading = 121074;
constexpr int32_t IdGraphMissing = 121080;
constexpr int32_t IdSequenceUsedUp = 121081;
constexpr int32_t IdDefaultsMissing = 121082;
// The error number that a failing first grid refresh is matched against to report the graph
// library as missing.
constexpr int32_t FileNotFound = 53;
constexpr int32_t IdRepeat = 110012;
constexpr int32_t IdHelp = 110008;
constexpr int32_t IdFirstClass = 110157;
// The kind under which feature names are checked and recorded in the program file.
constexpr const char* KindWord = "Construct";

// Layout in twips.
constexpr double StripLeft = 120, StripTop = 120, StripWidth = 9060, StripHeight = 6900;
// The pages sit inside the tab-strip frame: 90 twips in from its left and 510 below its top, 180
// twips narrower than the frame.
constexpr double PageLeft = 210, PageTop = 630, PageWidth = 8880, PageHeight = 6300;
constexpr double Gap = 120;

// The leading decimal number of a text, 0 when there is none: "0.5" is 0.5, "2.1b" is 2.1. The
// host writes it with a decimal point whatever the locale.
double leadingNumber(const std::string& text) {
    // find_first_not_of gives npos for an empty or all-space text; the min turns that into size,
    // so the loop below does not run and 0 comes back. "  -2.1b" gives start 2, the sign moves end
    // to 3, digits and one point run to 6, and "-2.1" is read.
    const size_t start = std::min(text.find_first_not_of(' '), text.size());
    size_t end = start;
    if (end < text.size() && (text[end] == '-' || text[end] == '+'))
        ++end;
    bool digits = false, point = false;
    for (; end < text.size(); ++end) {
        if (std::isdigit(uint8_t(text[end])))
            digits = true;
        else if (text[end] == '.' && !point)
            point = true;
        else
            break;
    }
    // A sign or point without a digit ("-", ".") gives 0.
    if (!digits)
        return 0;
    std::string number = text.substr(start, end - start);
    // from_chars refuses a leading plus, so it is dropped; from_chars also reads a point whatever
    // the locale, and on a failed parse value stays 0.
    if (number[0] == '+')
        number.erase(0, 1);
    double value = 0;
    std::from_chars(number.data(), number.data() + number.size(), value);
    return value;
}

// A report instruction list kept in the caller's variable: appended to an array already there.
void appendInstructions(Variant& target, const std::vector<std::string>& instructions) {
    // An empty list leaves the target untouched, whatever it holds.
    if (instructions.empty())
        return;
    std::vector<Variant> list;
    // Only a one-dimensional array is extended; an empty, scalar or many-dimensional value is
    // replaced by a new array holding just these instructions.
    if (target.isArray() && target.toArray()->dimensions() == 1)
        list = target.toArray()->toList();
    for (const auto& instruction : instructions) list.emplace_back(instruction);
    target = Variant(VariantArray::fromList(std::move(list)));
}

}  // namespace

// The grid works on the same layout_ and headers_ that the defaults loading, ReportFormat and
// SaveLayout use.
FormInspectionRpt::FormInspectionRpt() : grid_(layout_, headers_) {
    setObjectName("FormInspectionRpt");
    // With CustomizeWindowHint the title bar shows only the hints given, here the title.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    tabFrame_ = AddControl<QFrame>("fraTabStrip");
    tabFrame_->setFrameShape(QFrame::StyledPanel);
    SetGeometryTwips(tabFrame_, StripLeft, StripTop, StripWidth, StripHeight);
    tabStrip_ = AddControl<QTabBar>("TabStrip1");
    // Two empty tabs; their texts come in LoadCaptions.
    tabStrip_->addTab(QString());
    tabStrip_->addTab(QString());
    MoveTwips(tabStrip_, StripLeft + 30, StripTop + 30);
    // Page 0 is the Format page and page 1 the Nominals page, after the tab texts; both stay
    // hidden until ShowPage.
    for (int i = 0; i < 2; ++i) {
        page_[i] = AddControl<QWidget>("picPage", i);
        SetGeometryTwips(page_[i], PageLeft, PageTop, PageWidth, PageHeight);
        page_[i]->hide();
    }
    CreateFormatPage();
    CreateGrid();
    CreateButtons();
    // A switch marks a page change as pending, hides the page shown and then shows the new one;
    // Handle absorbs the host ending the agent meanwhile.
    connect(tabStrip_, &QTabBar::currentChanged, this, [this](int page) {
        Handle([&] {
            pageSwitchPending_ = true;
            page_[currentPage_]->hide();
            ShowPage(page);
        });
    });
}

FormInspectionRpt::~FormInspectionRpt() = default;

// The members the host calls on this form's automation object; Enabled can be both read and set.
const MemberTable<FormInspectionRpt>& FormInspectionRpt::members() {
    using F = FormInspectionRpt;
    using M = MemberTable<F>;
    static const M table{
        M::method("Invoke", &F::Invoke),
        M::method("Terminate", &F::Terminate),
        // The owner's PostDisable, PostEnable and ShowSelf while the report is open.
        M::putter("Enabled", &F::SetEnabledByHost),
        M::getter("Enabled", &F::isEnabled),
        M::method("SetFocus", &F::SetFocus),
    };
    return table;
}

DispatchPtr FormInspectionRpt::CreateAutomationObject() {
    return MakeBorrowedAdaptor(this);
}

// The Format page's controls, in twips from page_[0]'s corner; only the heading label is on
// page_[1].
void FormInspectionRpt::CreateFormatPage() {
    QWidget* p = page_[0];
    chkFeatureName_ = AddControl<QCheckBox>("chkFeatureName", p);
    SetGeometryTwips(chkFeatureName_, 90, 30, 2640, 375);
    txtFeatureName_ = AddControl<QLineEdit>("txtFeatureName", p);
    SetGeometryTwips(txtFeatureName_, 2820, 60, 5895, 345);
    chkSeqNum_ = AddControl<QCheckBox>("chkSeqNum", p);
    SetGeometryTwips(chkSeqNum_, 90, 450, 2640, 375);
    lblSeqNum_ = AddControl<QLabel>("lblSeqNum", p);
    SetGeometryTwips(lblSeqNum_, 2820, 540, 900, 285);
    chkCharClass_ = AddControl<QCheckBox>("chkCharClass", p);
    SetGeometryTwips(chkCharClass_, 3840, 450, 2400, 375);
    cboCharClass_ = AddControl<QComboBox>("cboCharClass", p);
    SetGeometryTwips(cboCharClass_, 6300, 480, 2415, 345);
    chkFeatureType_ = AddControl<QCheckBox>("chkFeatureType", p);
    SetGeometryTwips(chkFeatureType_, 90, 870, 2640, 375);
    lblFeatureType_ = AddControl<QLabel>("lblFeatureType", p);
    SetGeometryTwips(lblFeatureType_, 2820, 900, 5895, 285);
    chkIDData_ = AddControl<QCheckBox>("chkIDData", p);
    SetGeometryTwips(chkIDData_, 90, 1290, 2640, 375);
    cboIDData_ = AddControl<QComboBox>("cboIDData", p);
    cboIDData_->setEditable(false);
    SetGeometryTwips(cboIDData_, 2820, 1320, 4605, 375);
    // The ID text gets its geometry in Form_Load, laid over the list of earlier IDs.
    txtID_ = AddControl<QLineEdit>("txtID", p);
    chkShowValues_ = AddControl<QCheckBox>("chkShowValues", p);
    SetGeometryTwips(chkShowValues_, 90, 4320, 3300, 375);
    chkColHead_ = AddControl<QCheckBox>("chkColHead", p);
    SetGeometryTwips(chkColHead_, 90, 4800, 3300, 375);
    chkShowGraph_ = AddControl<QCheckBox>("chkShowGraph", p);
    SetGeometryTwips(chkShowGraph_, 90, 5280, 3300, 375);
    picGraphic_ = AddControl<GraphArea>("picGraphic", p);
    SetGeometryTwips(picGraphic_, 3540, 4350, 5250, 1800);
    lblHeading_ = AddControl<QLabel>("lblHeading", page_[1]);
    lblHeading_->setWordWrap(true);
    SetGeometryTwips(lblHeading_, 90, 600, 8700, 900);

    // FilterNameKey gives 0 for a refused key: the key is then swallowed with a beep.
    OnKeyPress(txtFeatureName_, [](int16_t& key) {
        int16_t passed = FilterNameKey(key);
        if (passed == 0)
            Beep();
        key = passed;
    });
    txtFeatureName_->installEventFilter(this);
    txtID_->installEventFilter(this);
    chkFeatureName_->installEventFilter(this);
    // The ID box enables or disables the ID list and text.
    connect(chkIDData_, &QCheckBox::toggled, this, [this] { UpdateIdDependents(); });
    // Typing an ID ticks the ID box; emptying the text unticks it, which through
    // UpdateIdDependents also disables the text and list.
    connect(txtID_, &QLineEdit::textChanged, this,
            [this](const QString& text) { chkIDData_->setChecked(!text.isEmpty()); });
    // Picking an earlier ID copies it into the text, which in turn ticks the box.
    connect(cboIDData_, &QComboBox::textActivated, this,
            [this](const QString& text) { txtID_->setText(text); });
    connect(chkShowValues_, &QCheckBox::toggled, this, [this] { UpdateValuesDependents(); });
    // Only a click repaints the graph, not a change made in code.
    connect(chkShowGraph_, &QCheckBox::clicked, this, [this] { picGraphic_->update(); });
    // The graph is drawn only while MLB is bound, from the host's DataAddress.
    picGraphic_->setDrawer([this](QImage& image) {
        if (mlb_)
            ReportGraph::Draw(image, mlb_->get("DataAddress").toInt32());
    });
}

void FormInspectionRpt::CreateButtons() {
    cmdRepeat_ = AddControl<QPushButton>("cmdRepeat");
    cmdOK_ = AddControl<QPushButton>("cmdOK");
    cmdCancel_ = AddControl<QPushButton>("cmdCancel");
    cmdHelp_ = AddControl<QPushButton>("cmdHelp");
    // Enter acts on OK, Escape on Cancel.
    SetDefaultButton(cmdOK_);
    SetCancelButton(cmdCancel_);
    cmdCancel_->installEventFilter(this);
    // A click on Cancel leaves the focus where it is: a cell being edited must not commit
    // before the press reaches the button. Tab still reaches it.
    cmdCancel_->setFocusPolicy(Qt::TabFocus);
    // Repeat is accepted like OK but returns ResultRepeat, for which Invoke also saves the layout.
    connect(cmdOK_, &QPushButton::clicked, this, [this] { Accept(ResultOK); });
    connect(cmdRepeat_, &QPushButton::clicked, this, [this] { Accept(ResultRepeat); });
    connect(cmdCancel_, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdHelp_, &QPushButton::clicked, this,
            [this] { RunHandler([&] { ShowHelpContext(this, HelpContextId); }); });
}

// ---- Loading --------------------------------------------------------------------------------

void FormInspectionRpt::Form_Load() {
    // The wait cursor covers the whole load and is restored at its end.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ApplySystemFont(this);
    // Twips per pixel are rounded to the nearest whole number: 14.6 becomes 15.
    screenRes_.Initialize(static_cast<int32_t>(ScreenWidthTwips()),
                          static_cast<int16_t>(TwipsPerPixelX() + 0.5));
    screenRes_.SetTouchScreen(large_);
    screenRes_.SetAllLabels(this);
    screenRes_.SetAllCommands(this);
    screenRes_.SetLabel(tabStrip_);
    // The ID text lies 30 twips inside the list's top and left and ends 330 twips short of its
    // right edge, leaving the drop-down arrow visible; raise puts it above the list.
    TwipsRect combo = GeometryTwips(cboIDData_);
    SetGeometryTwips(txtID_, combo.left + 30, combo.top + 30, combo.width - 360, combo.height - 60);
    txtID_->raise();
    LoadCaptions();
    ArrangeLayout();
    FitLongCaptions();
    // All pages stay hidden until Form_Activate shows page 0.
    for (QWidget* page : page_) page->hide();
    UpdateIdDependents();
    UpdateValuesDependents();
    SetHelpContextID(HelpContextId);
    QApplication::restoreOverrideCursor();
}

void FormInspectionRpt::LoadCaptions() {
    setWindowTitle(resText(IdCaption));
    chkFeatureName_->setText(resText(IdFeatureName));
    chkSeqNum_->setText(resText(IdSeqNum));
    chkCharClass_->setText(resText(121077));
    chkFeatureType_->setText(resText(IdFeatureType));
    chkIDData_->setText(resText(IdIDData));
    chkShowValues_->setText(resText(IdShowValues));
    chkColHead_->setText(resText(IdColHead));
    chkShowGraph_->setText(resText(IdShowGraph));
    tabStrip_->setTabText(0, resText(IdFormatTab));
    tabStrip_->setTabText(1, resText(IdNominalsTab));
    tabStrip_->setTabToolTip(0, resText(121075));
    tabStrip_->setTabToolTip(1, resText(121076));
    lblHeading_->setText(resText(IdHeading));
    cmdRepeat_->setText(resText(IdRepeat));
    cmdOK_->setText(resText(IdOK));
    cmdCancel_->setText(resText(IdCancel));
    cmdHelp_->setText(resText(IdHelp));
    grid_.setUnusedText(resText(IdUnused).toStdString());
    cboCharClass_->clear();
    // Five class names from consecutive IDs, IdFirstClass to IdFirstClass + 4; the third is
    // preselected.
    for (int i = 0; i < 5; ++i) cboCharClass_->addItem(resText(IdFirstClass + i));
    cboCharClass_->setCurrentIndex(2);
}

void FormInspectionRpt::ArrangeLayout() {
    // The button row starts Gap below the strip: 120 + 6900 + 120 = 7140 twips.
    const double buttonTop = StripTop + StripHeight + Gap;
    // OK, Cancel and Help are spread between 2120 and 9180 twips and then moved down to the row,
    // keeping their left edges; Repeat takes OK's size at the strip's left edge.
    ArrangeButtonRow(cmdOK_, cmdCancel_, cmdHelp_, StripLeft + 2000, StripLeft + StripWidth);
    TwipsRect ok = GeometryTwips(cmdOK_);
    for (QPushButton* b : {cmdOK_, cmdCancel_, cmdHelp_}) {
        TwipsRect r = GeometryTwips(b);
        MoveTwips(b, r.left, buttonTop);
    }
    SetGeometryTwips(cmdRepeat_, StripLeft, buttonTop, ok.width, ok.height);
    // Width is the strip plus 120 twips each side (9300) plus the frame; height ends Gap below the
    // buttons.
    SetFormSizeTwips(2 * StripLeft + StripWidth + NonClientWidthTwips(),
                     buttonTop + ok.height + Gap + NonClientHeightTwips());
    CenterForm(this);
}

// Long translations (and the enlarged fonts of the large layout) widen a check box into the free
// room beside it and shrink its font beyond that; Repeat widens up to OK. Nothing is cut.
void FormInspectionRpt::FitLongCaptions() {
    const struct {
        QCheckBox* box;
        double rightTwips;  // where the next control to its right begins
    } boxes[] = {{chkFeatureName_, 2790}, {chkSeqNum_, 2790},     {chkFeatureType_, 2790},
                 {chkIDData_, 2790},      {chkShowValues_, 3510}, {chkColHead_, 3510},
                 {chkShowGraph_, 3510}};
    // The width grows towards the caption's hint but stops at the room before the next control and
    // never falls below the current width; the max keeps clamp's upper bound at least the lower.
    // Width 100, hint 180, room 150 gives 150, and the font then shrinks until the caption fits.
    for (const auto& [box, rightTwips] : boxes) {
        const int room = ToPixelsX(rightTwips) - box->x();
        box->resize(std::clamp(box->sizeHint().width(), box->width(), std::max(box->width(), room)),
                    box->height());
        QCheckBox* fitted = box;  // a lambda cannot capture a structured binding everywhere
        ShrinkFontToFit(fitted, [fitted] { return fitted->sizeHint().width() <= fitted->width(); });
    }
    FitClassCaption();
    // Repeat may grow up to Gap before OK's left edge.
    const int repeatRoom = cmdOK_->x() - ToPixelsX(Gap) - cmdRepeat_->x();
    cmdRepeat_->resize(std::clamp(CaptionWidth(cmdRepeat_), cmdRepeat_->width(),
                                  std::max(cmdRepeat_->width(), repeatRoom)),
                       cmdRepeat_->height());
    FitCaption(cmdRepeat_);
}

// The class list needs no more than its longest class: it keeps its right edge and gives the
// rest of its width to the check box's caption on its left.
void FormInspectionRpt::FitClassCaption() {
    // right() is x + width - 1, hence the + 1. x 420, width 161 gives right 580; a list of 120
    // then starts at 461.
    const int right = cboCharClass_->geometry().right();
    const int listWidth = std::min(cboCharClass_->width(), cboCharClass_->sizeHint().width());
    cboCharClass_->setGeometry(right + 1 - listWidth, cboCharClass_->y(), listWidth,
                               cboCharClass_->height());
    // The check box grows up to 30 twips short of the list but never narrows.
    const int room = cboCharClass_->x() - ToPixelsX(30) - chkCharClass_->x();
    chkCharClass_->resize(std::max(chkCharClass_->width(), room), chkCharClass_->height());
    QCheckBox* box = chkCharClass_;
    ShrinkFontToFit(box, [box] { return box->sizeHint().width() <= box->width(); });
}

void FormInspectionRpt::Form_Activate() {
    // Set-up runs at the first activation only; after a close through the window's menu has begun
    // cancelling, activation does nothing.
    if (activated_ || cancelPressed_)
        return;
    ShowPage(0);
    activated_ = true;
    txtID_->setMaxLength(75);
    txtFeatureName_->setFocus();
    // Takes away Invoke's hourglass once the form is on screen.
    ShowHourglass(false);
}

void FormInspectionRpt::Form_Unload() {
    // Dropping the host references here is what send checks after each host call.
    owner_.reset();
    fmc_.reset();
    mlb_.reset();
    context_.reset();
}

void FormInspectionRpt::SetFocus() {
    activateWindow();
    setFocus();
}

void FormInspectionRpt::Terminate() {
    // The result is Cancel before the unload, so a pending Invoke returns Cancel; errors of the
    // unload are ignored.
    result_ = ResultCancel;
    IgnoringErrors([&] { Unload(); });
}

// ---- Invoke ---------------------------------------------------------------------------------

// The hourglass of Invoke: shown once, taken away once, whoever asks first.
void FormInspectionRpt::ShowHourglass(bool on) {
    // A call that would not change the state does nothing, so each set of the override cursor
    // meets exactly one restore.
    if (on == hourglass_)
        return;
    hourglass_ = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

int16_t FormInspectionRpt::Invoke(int16_t iMode, DispatchPtr objNewAgent, Variant& sFeatureName,
                                  bool bTouchScreen, bool bLargeFont, DispatchPtr colSaveRows,
                                  DispatchPtr colSaveColumns, Variant* vRptCmd) {
    auto keepAlive = KeepAlive();
    touch_ = bTouchScreen;
    large_ = bLargeFont;
    // State of an earlier Invoke is reset, as the same form may be invoked again.
    result_ = ResultCancel;
    activated_ = false;
    currentPage_ = 0;
    pageSwitchPending_ = true;
    try {
        // A failure from here on reaches the handlers below, and the report ends as Cancel.
        owner_ = requireObject(Variant(objNewAgent));
        fmc_ = requireObject(owner_->get("FMC"));
        mlb_ = requireObject(owner_->get("MLB"));
        context_ = requireObject(owner_->get("Context"));
        mode_ = iMode;
        std::vector<std::string> typeNames;
        LoadFeatureTypeNames(typeNames);
        // The host's version decides the name length: "2.1b" gives 2.1 and 64 characters, a
        // missing or unnumbered version 0 and 10 characters.
        const double version = leadingNumber(context_->get("HostMlbVersion").toString());
        Load();
        txtFeatureName_->setMaxLength(version > 0 ? 64 : 10);

        // The hourglass stays until Form_Activate or the end of Invoke, whichever comes first.
        ShowHourglass(true);

        programFile_ = context_->get("ProgramInformationFile").toString();
        // A missing program file is only reported; the report still opens.
        if (programFile_.empty())
            ShowMessage(GetResString(IdNoProgramFile), mb::Information,
                        GetResString(ids::MessageTitle));
        SavedLayout saved;
        // A saved layout is read only when both collections are given; Item is 1-based, columns
        // are read as text and rows as numbers.
        if (colSaveRows && colSaveColumns) {
            for (int32_t i = 1; i <= colSaveColumns->get("Count").toInt32(); ++i)
                saved.columns.push_back(colSaveColumns->call("Item", Variant::i4(i)).toString());
            for (int32_t i = 1; i <= colSaveRows->get("Count").toInt32(); ++i)
                saved.rows.push_back(colSaveRows->call("Item", Variant::i4(i)).toInt16());
        }
        PrepareReport(saved);
        // Type names are offset by 2: type_ 1 names typeNames[3]. A type outside the list takes
        // RelationTypeName instead.
        if (type_ >= 0 && type_ + 2 < static_cast<int>(typeNames.size()))
            lblFeatureType_->setText(QString::fromStdString(typeNames[type_ + 2]));
        else
            lblFeatureType_->setText(QString::fromStdString(RelationTypeName(type_)));

        // Waits until Accept, Cancel or Terminate unloads the form.
        ShowModal();

        if (result_ == ResultOK || result_ == ResultRepeat) {
            // Instructions are gathered in a copy and written back only after GenerateReport
            // returns, so a failure leaves the caller's variable as it was.
            Variant collected = vRptCmd ? *vRptCmd : Variant();
            GenerateReport(sFeatureName, vRptCmd ? &collected : nullptr);
            if (vRptCmd)
                *vRptCmd = collected;
            // Repeat writes the layout back to the host's collections, for it to pass in next
            // time.
            if (result_ == ResultRepeat && colSaveRows && colSaveColumns)
                SaveLayout(*colSaveRows, *colSaveColumns);
        }
    } catch (const ReportNotOpened& failure) {
        // The host has already run the construction: the operator learns why it is abandoned.
        result_ = ResultCancel;
        // The hourglass goes before the message box, so the operator is not shown a wait cursor.
        ShowHourglass(false);
        IgnoringErrors([&] {
            ShowMessage(GetResStringFormatted(failure.messageId, {Variant(failure.detail)}),
                        mb::OKOnly, GetResString(ids::MessageTitle));
        });
    } catch (const ReportClosed&) {
        result_ = ResultCancel;
        qCDebug(lcQuorbel) << "report abandoned: the host ended the agent";
    } catch (const std::exception& e) {
        // Any other failure (a lost host) ends the report as abandoned.
        result_ = ResultCancel;
        qCDebug(lcQuorbel) << "report abandoned:" << e.what();
    } catch (...) {
        result_ = ResultCancel;
        qCDebug(lcQuorbel) << "report abandoned: an error without description";
    }
    // Every path ends here: the result is read before the unload, whose errors are ignored.
    ShowHourglass(false);
    int16_t result = result_;
    IgnoringErrors([&] { Unload(); });
    return result;
}

void FormInspectionRpt::PrepareReport(const SavedLayout& saved) {
    // A type of 0 or less is taken as a point.
    type_ = mlb_->get("S4").toInt16();
    if (type_ <= 0)
        type_ = ftype::Point;
    // The last sequence number; the label shows the one after it.
    lastSequence_ = mlb_->get("S6A", Variant::i2(0)).toInt16();
    // One read after the other: the host sees its calls in this order whatever the compiler.
    const int16_t linear = mlb_->get("S6A", Variant::i2(1)).toInt16();
    const int16_t angular = mlb_->get("S6A", Variant::i2(2)).toInt16();
    grid_.setDecimals(linear, angular);
    defaultName_.clear();
    grid_.setScrollPosition(0);
    try {
        // Overflow means the type's sequence numbers are used up, which is reported with the
        // type's section; other errors pass on.
        nextSequence_ = ReadNextSequenceNumber(programFile_, type_);
    } catch (const AutomationError& e) {
        if (e.number() != err::Overflow)
            throw;
        throw ReportNotOpened{IdSequenceUsedUp, GetTypeSection(type_)};
    }
    // The default name is also what GenerateReport compares against before writing the sequence
    // number.
    defaultName_ = GetDefaultFeatureName(type_, nextSequence_);
    PrepareLayout(saved);

    // initial_ is the host's values at opening: Cancel writes it back through RestoreReportData,
    // and GenerateReport compares the grid's working copy with it.
    for (int16_t da = 0; da < reportDataRows; ++da)
        for (int16_t c = 0; c < reportDataColumns; ++c) initial_[da][c] = value(da, c);
    grid_.working() = initial_;

    HostFeatureGeometry geometry(fmc_);
    // Nominals are filled in from the feature geometry read through FMC, with this form as the
    // grid's host access.
    grid_.prefillNominals(type_, geometry, *this);
    gridView_->updateScrollRange();
    try {
        // A FileNotFound from the first refresh becomes the message naming the graph library;
        // other errors pass on.
        RefreshGrid(false);
    } catch (const AutomationError& e) {
        if (e.number() != FileNotFound)
            throw;
        throw ReportNotOpened{IdGraphMissing, "Lodrane"};
    }
    cmdRepeat_->setVisible(true);
    txtFeatureName_->setText(QString::fromStdString(defaultName_));
    lblSeqNum_->setText(QString::number(lastSequence_ + 1));
    idHistory_ = LoadIdHistory();
    cboIDData_->clear();
    for (const auto& text : idHistory_) cboIDData_->addItem(QString::fromStdString(text));
    // No ID is preselected; the earlier ones stay in the list.
    cboIDData_->setCurrentIndex(-1);
}

// The stored defaults: a missing key leaves the report without a layout.
void FormInspectionRpt::PrepareLayout(const SavedLayout& saved) {
    // The stored defaults are read below the host's UserKey; an open failure is reported with the
    // key path, other errors pass on.
    userKey_ = context_->get("UserKey").toString();
    ReportDefaultsSource source{userKey_, type_, mlb_->get("s1").toInt16(),
                                mlb_->get("LimitTolerancing").toBool()};
    try {
        ApplyHeadings(LoadReportDefaults(source, saved, layout_, headers_));
    } catch (const AutomationError& e) {
        if (e.number() != regerr::OpenFailed)
            throw;
        throw ReportNotOpened{IdDefaultsMissing, userKey_ + "\\InspectionDefaults"};
    }
    gridView_->showColumnHeaders();
}

void FormInspectionRpt::ApplyHeadings(const ReportHeadings& h) {
    chkFeatureName_->setChecked(h.featureName);
    chkFeatureType_->setChecked(h.featureType);
    chkSeqNum_->setChecked(h.seqNum);
    chkIDData_->setChecked(h.idData);
    chkShowValues_->setChecked(h.showValues);
    // Column heads and graph are taken from the defaults only when values are shown.
    if (h.showValues) {
        chkColHead_->setChecked(h.colHead);
        chkShowGraph_->setChecked(h.showGraph);
    }
    // The class option always starts off.
    chkCharClass_->setChecked(false);
    UpdateIdDependents();
    UpdateValuesDependents();
}

void FormInspectionRpt::UpdateIdDependents() {
    bool on = chkIDData_->isChecked();
    cboIDData_->setEnabled(on);
    txtID_->setEnabled(on);
}

void FormInspectionRpt::UpdateValuesDependents() {
    bool on = chkShowValues_->isChecked();
    // Turning values off also clears column heads and graph, so neither is ever ticked while
    // values are off.
    if (!on) {
        chkColHead_->setChecked(false);
        chkShowGraph_->setChecked(false);
    }
    chkColHead_->setEnabled(on);
    chkShowGraph_->setEnabled(on);
}

ReportHeadings FormInspectionRpt::CurrentHeadings() const {
    ReportHeadings h;
    h.featureName = chkFeatureName_->isChecked();
    h.featureType = chkFeatureType_->isChecked();
    h.seqNum = chkSeqNum_->isChecked();
    h.idData = chkIDData_->isChecked();
    h.showValues = chkShowValues_->isChecked();
    h.colHead = chkColHead_->isChecked();
    h.showGraph = chkShowGraph_->isChecked();
    return h;
}

// Values and ID are not among the format options: they decide in GenerateReport whether the RP and
// ID instructions are added.
ReportOptions FormInspectionRpt::CurrentOptions() const {
    return {chkFeatureName_->isChecked(), chkFeatureType_->isChecked(), chkSeqNum_->isChecked(),
            chkColHead_->isChecked(),     chkShowGraph_->isChecked(),   chkCharClass_->isChecked()};
}

std::string FormInspectionRpt::ReportFormat() const {
    return BuildReportFormat(CurrentOptions(), headers_, layout_);
}

// ---- Buttons --------------------------------------------------------------------------------

bool FormInspectionRpt::ValidateFeatureName() {
    // An empty name is refused too (modReportFormat): the host stores no feature without one.
    std::string name = txtFeatureName_->text().trimmed().toStdString();
    // The default name is passed along for the check.
    if (IsRefusedFeatureName(name, defaultName_)) {
        ShowMessage(GetResString(IdNameRefused), mb::Information, GetResString(ids::MessageTitle));
        return false;
    }
    // A name already recorded asks Yes or No: No goes back to editing, Yes records it again like a
    // new one.
    if (IsNameRecorded(programFile_, name, KindWord)) {
        int16_t answer = ShowMessage(GetResStringFormatted(IdNameUsed, {Variant(name)}), mb::YesNo,
                                     GetResString(ids::MessageTitle));
        if (answer == mbResult::No)
            return false;
    }
    RecordName(programFile_, name, KindWord);
    return true;
}

// Only ReportClosed is absorbed here; any other error goes on as RunHandler treats it.
void FormInspectionRpt::Handle(const std::function<void()>& handler) {
    auto keepAlive = KeepAlive();
    try {
        RunHandler(handler);
    } catch (const ReportClosed&) {
        // The host ended the agent during a wait: nothing is left to do.
    }
}

// Enter acts on OK while the focus is still in a cell: the focus moves to the button first, as a
// click would move it, so that the cell commits what was typed before the report is accepted.
void FormInspectionRpt::LeaveFocusFor(QPushButton* button) {
    // Focus moves only when it is elsewhere, so the button gets no extra focus events.
    if (focusWidget() != button)
        button->setFocus(Qt::OtherFocusReason);
}

void FormInspectionRpt::Accept(int16_t result) {
    Handle([&] {
        LeaveFocusFor(result == ResultOK ? cmdOK_ : cmdRepeat_);
        // Each IsLoaded check follows a step that can reach the host or wait in an event loop (a
        // cell committing, a message box, a refresh), during which the form may have been
        // unloaded.
        if (!IsLoaded())
            return;
        if (!ValidateFeatureName()) {
            if (IsLoaded())
                txtFeatureName_->setFocus();
            return;
        }
        if (!IsLoaded())
            return;
        // The report prints the Format layout: the host gets it with a full refresh before the
        // feature is stored, as on the way back from the Nominals page.
        if (chkShowValues_->isChecked() && grid_.nominalsLayoutActive()) {
            // The Nominals layout is put back to Format with a full refresh before the result is
            // set.
            grid_.restoreFormatLayout();
            gridView_->showColumnHeaders();
            RefreshGrid(false);
            if (!IsLoaded())
                return;
        }
        // The result is set only after every check has passed, just before the unload ends
        // ShowModal.
        result_ = result;
        Unload();
    });
}

void FormInspectionRpt::Form_QueryUnload(bool& cancel, UnloadMode mode) {
    // Only a close through the window's menu is turned into Cancel; other unloads go ahead.
    if (mode != UnloadMode::ControlMenu)
        return;
    // The close is refused here because the Cancel path unloads by itself; cancelPressed_ keeps a
    // later activation from running set-up again.
    cancel = true;
    cancelPressed_ = true;
    cmdCancel_Click();
}

void FormInspectionRpt::cmdCancel_Click() {
    Handle([&] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        result_ = ResultCancel;
        // On a failed restore the cursor is put back and the form unloaded before the error goes
        // on to Handle.
        try {
            RestoreReportData();
        } catch (...) {
            QApplication::restoreOverrideCursor();
            Unload();
            throw;
        }
        QApplication::restoreOverrideCursor();
        Unload();
    });
}

void FormInspectionRpt::RestoreReportData() {
    // Nothing is restored once MLB is unbound.
    if (!mlb_)
        return;
    for (int16_t da = 0; da < reportDataRows; ++da)
        for (int16_t c = 0; c < reportDataColumns; ++c) setValue(da, c, initial_[da][c]);
}

void FormInspectionRpt::GenerateReport(Variant& sFeatureName, Variant* vRptCmd) {
    std::string name = txtFeatureName_->text().toStdString();
    sFeatureName = Variant(name);
    // The headings are saved under userKey_ each time a report is generated.
    SaveReportHeadings(userKey_, CurrentHeadings());
    // Value instructions come first, then ID, then RP.
    std::vector<std::string> instructions = ValueInstructions(initial_, grid_.working());
    std::string id = txtID_->text().toStdString();
    // The ID goes into the report and the history only when ticked and not empty.
    if (chkIDData_->isChecked() && !id.empty()) {
        UpdateIdHistory(idHistory_, id);
        instructions.push_back("ID " + id);
    }
    if (chkShowValues_->isChecked()) {
        if (grid_.nominalsLayoutActive()) {
            grid_.restoreFormatLayout();
            gridView_->showColumnHeaders();
        }
        instructions.push_back("RP " + ReportFormat());
    }
    // Instructions reach the caller only when it passed a variable for them.
    if (vRptCmd)
        appendInstructions(*vRptCmd, instructions);
    // The sequence number is written only when the operator kept the default name; a failed write
    // is reported.
    if (GetDefaultFeatureName(type_, nextSequence_) == name &&
        !WriteLastSequenceNumber(programFile_, type_, nextSequence_))
        ShowMessage(GetResString(IdSequenceNotSaved), mb::OKOnly, GetResString(ids::MessageTitle));
}

void FormInspectionRpt::SaveLayout(Dispatch& rows, Dispatch& columns) {
    // Both collections are emptied by removing item 1 until Count is 0; columns then get the
    // header numbers as text, rows the index of each selected row in display order.
    for (Dispatch* collection : {&rows, &columns}) {
        while (collection->get("Count").toInt32() > 0) collection->call("Remove", Variant::i4(1));
    }
    for (int16_t column : headers_) columns.call("Add", std::to_string(column));
    for (int16_t order = 0; order < layout_.RowsSelected(); ++order)
        rows.call("Add", Variant::i2(layout_.RowOrderToIndex(order)));
}

// ---- Host access ----------------------------------------------------------------------------

double FormInspectionRpt::value(int16_t daIndex, int16_t column) {
    // Host cell s(daIndex, column) as a number.
    return requireObject(Variant(mlb_))
        ->get("s", Variant::i2(daIndex), Variant::i2(column))
        .toDouble();
}

void FormInspectionRpt::setValue(int16_t daIndex, int16_t column, double value) {
    requireObject(Variant(mlb_))->put("s", Variant::i2(daIndex), Variant::i2(column), value);
}

void FormInspectionRpt::send(const std::string& instruction) {
    // The host call may end the agent and unload the form; the guard and the local copy of the
    // owner last through it.
    auto keepAlive = KeepAlive();
    DispatchPtr owner = requireObject(Variant(owner_));
    owner->call("InternalSendCommand", instruction, true);
    // The host may have ended the agent meanwhile: the report is gone then.
    if (!owner_ || !mlb_)
        throw ReportClosed();
}

int16_t FormInspectionRpt::status() {
    // The host's S0 value as the report's status.
    return requireObject(Variant(mlb_))->get("S0").toInt16();
}

bool FormInspectionRpt::limitTolerancing() {
    return requireObject(Variant(mlb_))->get("LimitTolerancing").toBool();
}

}  // namespace quorbel
