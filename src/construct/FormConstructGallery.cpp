/*
 * Builds a construction dialog from a GalleryDesign: a toolbar of method buttons, a data frame
 * with two feature slots (each with a title, a display and a "..." button), and the standard
 * buttons below. Choosing a method sets the two slot kinds. The kinds decide the allowed feature
 * types, the restrictions sent to the selection dialog, and how FillSlotsFromLatest pre-fills the
 * slots from the host's latest features. When the design has a minimum point count, method 1 turns
 * the slots into one large button that picks a point set held in pointSet_ and pointCount_; the
 * other methods restore the two slots. A slot counts as empty while its display shows the
 * empty-slot caption, and UpdateOkButton decides whether OK is enabled from that display text.
 */
#include "construct/FormConstructGallery.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <algorithm>

#include "automation/VariantArray.h"
#include "construct/GallerySlotKinds.h"
#include "construct/MethodIcons.h"
#include "forms/FitCaption.h"
#include "forms/FormUtilities.h"
#include "forms/ResText.h"
#include "forms/Twips.h"
#include "forms/modMessageBox.h"
#include "services/CommonStringIds.h"
#include "services/modStringRes.h"

namespace quorbel {

namespace {
constexpr int32_t IdSlot0Title = 117005;
constexpr int32_t IdSlot1Title = 117006;
constexpr int32_t IdEmptySlot = 117017;
constexpr int32_t IdDefaultPoints = 117027;
constexpr int32_t IdTooFewPoints = 117066;
constexpr int32_t IdPickedPoints = 117068;
constexpr int32_t IdSameFeature = 117067;
// The point size of the method caption above the data frame, applied in SetUpFeatureSlots.
constexpr double MethodFontPoints = 14;
constexpr double TitleHeight = 270;
constexpr double DisplayWidth = 3000;
// The size, in twips, of the single centred point-set button in the multi-point layout.
constexpr double LargeButtonWidth = 7000;
constexpr double LargeButtonHeight = 800;
constexpr double Gap = 120;
const QString SlotButtonCaption = QStringLiteral("...");

// Rows 0 to 1 and columns 0 to -1, so the table starts with no points at all.
std::shared_ptr<VariantArray> emptyFeatureTable() {
    return VariantArray::create({{0, 1}, {0, -1}});
}
}  // namespace

// The frame gets two slots. Each slot's column in the selected-feature table holds that slot's
// name and type.
FormConstructGallery::FormConstructGallery(const GalleryDesign& design)
    : FormConstructFrame(design.formName, design.helpContextId, 2),
      design_(design),
      pointSet_(emptyFeatureTable()) {
    lblMethod_ = AddControl<QLabel>("lblMethod");
    const TwipsPlace& m = design_.lblMethod;
    SetGeometryTwips(lblMethod_, m.left, m.top, m.width, m.height);
    lblMethod_->setAlignment(Qt::AlignCenter);
    lblMethod_->setWordWrap(true);

    CreateToolbar();

    fraData_ = AddControl<QGroupBox>("fraData");
    const TwipsPlace& f = design_.fraData;
    SetGeometryTwips(fraData_, f.left, f.top, f.width, f.height);
    CreateSlots();

    // The resize button stays hidden. Posted clicks on it resize the toolbar after the window has
    // laid out.
    if (design_.postsResize) {
        cmdResize_ = AddControl<QPushButton>("cmdResize");
        cmdResize_->hide();
        connect(cmdResize_, &QPushButton::clicked, this, &FormConstructGallery::cmdResize_Click);
    }

    CreateStandardButtons();
    // Only the vertical position matters here: the buttons go Gap below the data frame.
    for (QWidget* button : StandardButtons()) MoveTwips(button, 0, f.top + f.height + Gap);
    // The design's outer width leaves the frame's left margin on its right too, inside
    // whatever borders this platform draws.
    SetFormSizeTwips(std::max(design_.width, 2 * f.left + f.width + NonClientWidthTwips()),
                     design_.height);
}

void FormConstructGallery::CreateToolbar() {
    tbGallery_ = AddControl<QToolBar>("tbGallery");
    const TwipsPlace& t = design_.tbGallery;
    SetGeometryTwips(tbGallery_, t.left, t.top, t.width, t.height);
    tbGallery_->setMovable(false);
    tbGallery_->setFloatable(false);
    // The icon size is the bar's pixel height less 14, and never below 16: a bar 40 pixels high
    // gets 26-pixel icons.
    const int icon = std::max(16, ToPixelsY(t.height) - 14);
    tbGallery_->setIconSize(QSize(icon, icon));
    methodGroup_ = new QActionGroup(tbGallery_);
    methodGroup_->setExclusive(true);
    for (size_t i = 0; i < design_.methods.size(); ++i) {
        const GalleryMethod& method = design_.methods[i];
        QAction* button = tbGallery_->addAction(MethodIcon(method.iconKey), QString());
        button->setObjectName(QString::fromLatin1(method.iconKey));  // the button's key
        button->setCheckable(true);
        methodGroup_->addAction(button);
        methodButtons_.push_back(button);
        // Toolbar positions are 0-based, but method numbers start at 1, so the lambda passes i +
        // 1.
        connect(button, &QAction::triggered, this,
                [this, index = static_cast<int>(i) + 1] { tbGallery_ButtonClick(index); });
    }
    // Button 1 shows pressed from the start: method 1 is current when the dialog opens.
    methodButtons_.front()->setChecked(true);
}

void FormConstructGallery::CreateSlots() {
    for (int i = 0; i < 2; ++i) {
        lblFeatureTitle_[i] = AddControl<QLabel>("lblFeatureTitle", i, fraData_);
        SetGeometryTwips(lblFeatureTitle_[i], design_.slotLeft[i], design_.titleTop, DisplayWidth,
                         TitleHeight);
        // The design picks either a read-only text box or a sunken label as the slot display.
        // DisplayText reads either kind.
        if (design_.textBoxDisplays) {
            auto* box = AddControl<QLineEdit>("txtFeature", i, fraData_);
            box->setReadOnly(true);
            display_[i] = box;
        } else {
            auto* label = AddControl<QLabel>("lblFeature", i, fraData_);
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            display_[i] = label;
        }
        // A displayLeft of zero or less means the display starts at the slot's left edge.
        const double left =
            design_.displayLeft[i] > 0 ? design_.displayLeft[i] : design_.slotLeft[i];
        SetGeometryTwips(display_[i], left, design_.displayTop, DisplayWidth,
                         design_.displayHeight);
        cmdFeature_[i] = AddControl<QPushButton>("cmdFeature", i, fraData_);
        SetGeometryTwips(cmdFeature_[i], design_.buttonLeft[i], design_.displayTop,
                         design_.displayHeight, design_.displayHeight);
        connect(cmdFeature_[i], &QPushButton::clicked, this, [this, i] { cmdFeature_Click(i); });
    }
}

// ---- Loading -------------------------------------------------------------------------------

void FormConstructGallery::LoadCaptions() {
    setWindowTitle(resText(design_.captionId));
    lblFeatureTitle_[0]->setText(resText(IdSlot0Title));
    lblFeatureTitle_[1]->setText(resText(IdSlot1Title));
    for (size_t i = 0; i < methodButtons_.size(); ++i)
        methodButtons_[i]->setToolTip(resText(design_.methods[i].toolTipId));
    // SlotEmpty compares displays against this caption, so it must be loaded before any slot is
    // filled or cleared.
    emptySlotText_ = resText(IdEmptySlot);
    for (QPushButton* button : cmdFeature_) button->setText(SlotButtonCaption);
    fraData_->setTitle(QString());
    lblMethod_->setText(methodButtons_.front()->toolTip());
}

void FormConstructGallery::RegisterWithScreenRes() {
    Screen().SetAllLabels(this);
    Screen().SetAllCommands(this);
}

// Layout runs first, then the extras, then method 1's slot kinds. The allowed types of slot 0's
// kind and then slot 1's kind are applied, and the latest features fill the slots. The toolbar
// resize is posted last, once the rest is in place.
void FormConstructGallery::SetUpFeatureSlots() {
    QFont font = lblMethod_->font();
    font.setPointSizeF(MethodFontPoints);
    lblMethod_->setFont(font);
    LayOutSlots();
    LayOutExtras();
    const GalleryMethod& first = design_.methods.front();
    SetSlotKinds(first.kind0, first.kind1);
    if (design_.minimumPoints > 0) {
        ApplyMultiPointLayout();
        ShowPointSetCaption(IdDefaultPoints, design_.minimumPoints);
    }
    SetAllowedTypesOf(slotKind_[0]);
    SetAllowedTypesOf(slotKind_[1]);
    FillSlotsFromLatest(slotKind_[0], slotKind_[1]);
    if (cmdResize_)
        PostButtonClick(cmdResize_);
}

// A label display is 30 twips per font point plus 30, so a 9-point font gives 300 twips. Each
// display moves 60 twips below its title, and the slot button takes a square of the display's
// height, plus the design's extra width, at the display's right.
void FormConstructGallery::LayOutSlots() {
    // Labels take their height from the font; text boxes keep their design height unless an
    // enlarged font needs more.
    const double height =
        design_.textBoxDisplays
            ? std::max(design_.displayHeight, ToTwipsY(display_[0]->sizeHint().height()))
            : 30.0 * display_[0]->font().pointSizeF() + 30;
    for (int i = 0; i < 2; ++i) {
        // A title keeps its design height unless an enlarged font needs more.
        TwipsRect title = GeometryTwips(lblFeatureTitle_[i]);
        title.height =
            std::max(TitleHeight, ToTwipsY(lblFeatureTitle_[i]->fontMetrics().height() + 2));
        SetGeometryTwips(lblFeatureTitle_[i], title.left, title.top, title.width, title.height);
        const TwipsRect display = GeometryTwips(display_[i]);
        const double top = title.top + title.height + 60;
        SetGeometryTwips(display_[i], display.left, top, display.width, height);
        SetGeometryTwips(cmdFeature_[i], display.left + display.width, top,
                         height + design_.slotButtonExtraWidth, height);
        FitCaption(cmdFeature_[i]);  // an enlarged font would cut "..." in the small square
        // The display font is remembered so that SetFittedText shrinks text from this size rather
        // than from an already shrunk one.
        displayFont_[i] = display_[i]->font();
    }
}

// The resize is posted again on every activation.
void FormConstructGallery::Form_Activate() {
    if (cmdResize_)
        PostButtonClick(cmdResize_);
}

// Pending events are processed first so the layout has settled, and the QPointer ends the handler
// if the dialog was destroyed meanwhile. For example, a frame top of 1500 and a bar top of 100
// leave a room of 1340, so a design height of 1200 is used whole.
void FormConstructGallery::cmdResize_Click() {
    if (design_.resizedToolbarHeight <= 0)
        return;
    auto keepAlive = KeepAlive();
    QPointer<FormConstructGallery> self(this);
    QApplication::processEvents();
    if (!self)
        return;
    // The toolbar grows to its fixed height, but never over the frame below it: a toolbar that
    // covered the slots would hide the very inputs of the construction.
    const TwipsRect bar = GeometryTwips(tbGallery_);
    const double room = GeometryTwips(fraData_).top - bar.top - 60;
    ResizeTwips(tbGallery_, bar.width, std::min(design_.resizedToolbarHeight, room));
    QApplication::processEvents();
    if (self)
        update();
}

// ---- Method toolbar ------------------------------------------------------------------------

void FormConstructGallery::tbGallery_ButtonClick(int index) {
    // The previously checked button is found by the current method number before that number
    // changes. MethodChosen runs before the refill because it sets the slot kinds that the refill
    // reads. The multi-point method skips the refill so that a point set already picked is kept.
    auto keepAlive = KeepAlive();
    RunHandler([&] {
        methodButtons_[ConstructionMethod() - 1]->setChecked(false);
        tbGallery_->update();
        QAction* clicked = methodButtons_[index - 1];
        lblMethod_->setText(clicked->toolTip());
        clicked->setChecked(true);
        SetConstructionMethod(static_cast<int16_t>(index));
        MethodChosen(static_cast<int16_t>(index));
        if (!IsMultiPointMethod())
            FillSlotsFromLatest(slotKind_[0], slotKind_[1]);
        SetAllowedTypesOf(slotKind_[0]);
        SetAllowedTypesOf(slotKind_[1]);
        UpdateOkButton();
    });
}

void FormConstructGallery::MethodChosen(int16_t method) {
    // The point-set caption is chosen from the count. With a minimum of 6 and 4 points the too-few
    // caption shows 4; once a set has been picked the picked caption is used, and otherwise the
    // default caption.
    const GalleryMethod& m = design_.methods[method - 1];
    if (design_.minimumPoints > 0) {
        if (method == 1) {
            ApplyMultiPointLayout();
            const int32_t id = pointCount_ < design_.minimumPoints ? IdTooFewPoints
                               : picked_                           ? IdPickedPoints
                                                                   : IdDefaultPoints;
            ShowPointSetCaption(id, pointCount_);
        } else {
            ApplyTwoSlotLayout();
        }
    }
    SetSlotKinds(m.kind0, m.kind1);
}

bool FormConstructGallery::IsMultiPointMethod() const {
    return design_.minimumPoints > 0 && ConstructionMethod() == 1;
}

void FormConstructGallery::SetSlotKinds(int16_t kind0, int16_t kind1) {
    slotKind_[0] = kind0;
    slotKind_[1] = kind1;
}

// Kinds missing from the design's list get no type filter and no selection restrictions.
bool FormConstructGallery::KnowsKind(int16_t kind) const {
    return std::find(design_.knownKinds.begin(), design_.knownKinds.end(), kind) !=
           design_.knownKinds.end();
}

void FormConstructGallery::SetAllowedTypesOf(int16_t kind) {
    if (!KnowsKind(kind))
        return;
    if (const quorbel::SlotKind* k = FindSlotKind(kind))
        SetAllowedTypes(k->allowedTypes);
}

// ---- Pre-filling ---------------------------------------------------------------------------

void FormConstructGallery::FillSlotsFromLatest(int16_t kind0, int16_t kind1) {
    // The multi-point method fills the point set. When both slots share a kind, they take the
    // first two matching features. When the kinds differ, each slot takes the first feature of its
    // own kind, and a typed-value kind empties its value box instead. UpdateOkButton runs after
    // any of these cases.
    if (IsMultiPointMethod()) {
        SetAllowedTypesOf(kind0);
        RefreshFeatureQuery();
        FillPointSetFromLatest();
    } else if (kind0 == kind1) {
        SetAllowedTypesOf(kind0);
        RefreshFeatureQuery();
        const int16_t count = FeatureCount();
        if (count >= 1)
            FillSlot(0, 0);
        else
            ClearSlot(0);
        if (count >= 2)
            FillSlot(1, 1);
        else
            ClearSlot(1);
    } else {
        SetAllowedTypesOf(kind0);
        RefreshFeatureQuery();
        if (FeatureCount() >= 1)
            FillSlot(0, 0);
        else
            ClearSlot(0);
        if (kind1 == slotkind::TypedValue) {
            EmptyValueBox(1);
        } else {
            SetAllowedTypesOf(kind1);
            RefreshFeatureQuery();
            if (FeatureCount() >= 1)
                FillSlot(1, 0);
            else
                ClearSlot(1);
        }
    }
    UpdateOkButton();
}

// Column feature of the query table gives the slot both its displayed name and its stored name and
// type.
void FormConstructGallery::FillSlot(int slot, int16_t feature) {
    const Variant name = Feature(0, feature);
    SetDisplayText(slot, fromUtf8(name.toString()));
    StoreSelectedFeature(slot, name, Feature(1, feature));
}

// Only the display text changes. SlotEmpty and UpdateOkButton read the display, not the stored
// table.
void FormConstructGallery::ClearSlot(int slot) {
    SetDisplayText(slot, emptySlotText_);
}

// With a minimum of 5 and 7 features available, the first 5 are taken with the default caption.
// With 3 available, all 3 are taken with the too-few caption. With none, the count becomes 0 and
// the previous point set stays.
void FormConstructGallery::FillPointSetFromLatest() {
    const int16_t n = design_.minimumPoints;
    const int16_t available = FeatureCount();
    if (available >= n) {
        pointCount_ = n;
        ShowPointSetCaption(IdDefaultPoints, n);
    } else {
        pointCount_ = available;
        ShowPointSetCaption(IdTooFewPoints, available);
        SetDisplayText(0, emptySlotText_);
        if (available == 0)
            return;  // the point set stays as it was
    }
    pointSet_ = VariantArray::create({{0, 1}, {0, pointCount_ - 1}});
    for (int16_t i = 0; i < pointCount_; ++i) {
        pointSet_->at({0, i}) = Feature(0, i);
        pointSet_->at({1, i}) = Feature(1, i);
    }
}

void FormConstructGallery::ShowPointSetCaption(int32_t id, int16_t count) {
    cmdFeature_[0]->setText(resTextFormatted(id, {Variant(std::to_string(count))}));
    FitCaption(cmdFeature_[0]);  // a long translation shrinks instead of being cut
}

// ---- Layouts -------------------------------------------------------------------------------

void FormConstructGallery::ApplyMultiPointLayout() {
    // Centres the large button in the frame: a frame 8000 twips wide puts its left at 500.
    const TwipsRect frame = GeometryTwips(fraData_);
    SetGeometryTwips(cmdFeature_[0], (frame.width - LargeButtonWidth) / 2,
                     (frame.height - LargeButtonHeight) / 2, LargeButtonWidth, LargeButtonHeight);
    for (int i = 0; i < 2; ++i) {
        display_[i]->hide();
        lblFeatureTitle_[i]->hide();
    }
    cmdFeature_[1]->hide();
}

void FormConstructGallery::ApplyTwoSlotLayout() {
    // The caption and font are reset because the point-set caption may have shrunk the font. The
    // button moves beside display 0, with button 1's top and size.
    cmdFeature_[0]->setText(SlotButtonCaption);
    cmdFeature_[0]->setFont(cmdFeature_[1]->font());
    const TwipsRect other = GeometryTwips(cmdFeature_[1]);
    const TwipsRect display = GeometryTwips(display_[0]);
    SetGeometryTwips(cmdFeature_[0], display.left + display.width, other.top, other.width,
                     other.height);
    FitCaption(cmdFeature_[0]);
    for (int i = 0; i < 2; ++i) {
        display_[i]->show();
        lblFeatureTitle_[i]->show();
    }
    cmdFeature_[1]->show();
    lblFeatureTitle_[1]->setText(resText(IdSlot1Title));
}

// ---- Feature selection ---------------------------------------------------------------------

void FormConstructGallery::cmdFeature_Click(int index) {
    // The lambdas capture slot by reference, which holds because RunFeatureSelection calls each of
    // them before it returns.
    const auto slot = static_cast<int16_t>(index);
    RunHandler([&] {
        RunFeatureSelection(
            slot,
            [&](Dispatch& select) {
                RestrictReferenceFrame(select, slot);
                RestrictMeasureGallery(select, slotKind_[slot]);
                SetAllowedTypesOf(slotKind_[slot]);
            },
            [&](Dispatch& select) { return InvokeSelection(select, slot); },
            [&](int16_t result) { AfterSelection(slot, result); });
    });
}

// Slot 0 loses the reference-frame features unless the design keeps them. Known kinds then disable
// their listed datum choices, and some remove the reference-frame tab.
void FormConstructGallery::RestrictReferenceFrame(Dispatch& select, int16_t slot) const {
    if (slot == 0 && !design_.slot0KeepsRefFrame)
        select.call("DisableRefFrameFeatures");
    if (!KnowsKind(slotKind_[slot]))
        return;
    RefFrameRestriction r = RefFrameRestrictionOf(slotKind_[slot], design_.lineKindRestricted);
    for (int16_t choice : r.disabledChoices)
        select.call("SetDatumFeature", Variant::i2(choice), false);
    if (r.removeTab)
        select.call("DisableRefFrameFeatures");
}

// Every measure button from 1 to 11 that the kind does not list is disabled: a kind listing {1, 4}
// disables 2, 3 and 5 to 11.
void FormConstructGallery::RestrictMeasureGallery(Dispatch& select, int16_t kind) const {
    const quorbel::SlotKind* k = KnowsKind(kind) ? FindSlotKind(kind) : nullptr;
    if (!k)
        return;
    for (int16_t i = 1; i <= 11; ++i)
        if (std::find(k->measureButtons.begin(), k->measureButtons.end(), i) ==
            k->measureButtons.end())
            select.call("SetMeasure", Variant::i2(i), false);
}

// The first three arguments are always 1, this dialog's automation object and the measuring agent.
// For the point set, the minimum count and the current set follow, and the host writes the chosen
// set back into args[4].
int16_t FormConstructGallery::InvokeSelection(Dispatch& select, int16_t slot) {
    std::vector<Variant> args{Variant::i2(1), Variant(AutomationObject()),
                              Variant(MeasuringAgent())};
    if (IsMultiPointMethod() && slot == 0) {
        args.push_back(Variant::i2(design_.minimumPoints));
        args.push_back(Variant(pointSet_));
        const int16_t result = select.invoke("Invoke", InvokeKind::Method, args).toInt16();
        if (result == ResultOK && args[4].isArray())
            pointSet_ = args[4].toArray();
        return result;
    }
    // A filled slot passes its current name and type as a one-column table in the fifth argument,
    // with the fourth left missing.
    if (!SlotEmpty(slot)) {
        auto current = VariantArray::create({{0, 1}, {0, 0}});
        current->at({0, 0}) = SelectedFeature(0, slot);
        current->at({1, 0}) = SelectedFeature(1, slot);
        args.push_back(Variant::missing());
        args.push_back(Variant(current));
    }
    return select.invoke("Invoke", InvokeKind::Method, args).toInt16();
}

void FormConstructGallery::AfterSelection(int16_t slot, int16_t result) {
    const bool pointSet = IsMultiPointMethod() && slot == 0;
    if (pointSet && result == ResultOK) {
        // The point count is the column upper bound plus 1: columns 0 to 5 give 6 points.
        pointCount_ = static_cast<int16_t>(pointSet_->upperBound(2) + 1);
        ShowPointSetCaption(IdPickedPoints, pointCount_);
        picked_ = true;
    }
    if (design_.refreshesAfterSelection)
        RefreshFeatureQuery();
    UpdateOkButton();
    // The warning compares display text only, so it also fires when a slot was pre-filled with the
    // same name.
    if (design_.warnsSameFeature && !IsMultiPointMethod() && !SlotEmpty(0) &&
        DisplayText(1) == DisplayText(0))
        ShowMessage(GetResString(IdSameFeature), mb::OKOnly, GetResString(ids::MessageTitle));
}

// ---- Slots and OK --------------------------------------------------------------------------

QString FormConstructGallery::DisplayText(int slot) const {
    if (auto* box = qobject_cast<QLineEdit*>(display_[slot]))
        return box->text();
    return static_cast<QLabel*>(display_[slot])->text();
}

void FormConstructGallery::SetDisplayText(int slot, const QString& text) {
    SetFittedText(display_[slot], text, displayFont_[slot]);
}

void FormConstructGallery::ShowFeatureInSlot(int slot, const std::string& name) {
    SetDisplayText(slot, fromUtf8(name));
}

std::string FormConstructGallery::SlotText(int slot) const {
    return DisplayText(slot).toStdString();
}

bool FormConstructGallery::SlotEmpty(int slot) const {
    return DisplayText(slot) == emptySlotText_;
}

// Two-slot methods need both slots filled with different names. The multi-point method needs at
// least the minimum number of points.
void FormConstructGallery::UpdateOkButton() {
    bool ready;
    if (IsMultiPointMethod())
        ready = pointCount_ >= design_.minimumPoints;
    else
        ready = !SlotEmpty(0) && !SlotEmpty(1) && DisplayText(0) != DisplayText(1);
    OkButton()->setEnabled(ready);
}

QWidget* FormConstructGallery::DataFrame() const {
    return fraData_;
}

// The instruction is the mnemonic directly followed by the two slot names with a comma between
// them, so the mnemonic carries any separator it needs. A mnemonic "M " with P1 and P2 gives "M
// P1,P2".
std::string FormConstructGallery::TwoSlotInstruction(const std::string& mnemonic) const {
    return mnemonic + SlotText(0) + "," + SlotText(1);
}

std::vector<std::string> FormConstructGallery::PointSetInstructions(
    const std::string& build) const {
    // Six points give eight instructions: the opening one, one per point, then the build
    // instruction.
    std::vector<std::string> instructions{"CB INTERNAL"};
    for (int16_t i = 0; i < pointCount_; ++i)
        instructions.push_back("BM INTERNAL," + pointSet_->at({0, i}).toString());
    instructions.push_back(build);
    return instructions;
}

}  // namespace quorbel
