/*
 * Provides the best-fit construction dialog, which fits a feature through point-like features,
 * with the details set by a BestFitKind. Loading chooses the first minimumFeatures features of the
 * point-like query. The feature button lets the operator pick another set through the
 * feature-selection dialog. OK is enabled only while at least minimumFeatures are chosen. The
 * chosen set is a two-row VariantArray, and its row 0 becomes the BM instructions. Until
 * SetUpFeatureSlots runs, the set is empty.
 */
#include "construct/FormConstructBestFit.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "automation/VariantArray.h"
#include "construct/GallerySlotKinds.h"
#include "forms/FitCaption.h"
#include "forms/ResText.h"
#include "forms/Twips.h"
#include "select/FeatureIcons.h"

namespace quorbel {

namespace {
constexpr int32_t IdDefaultChoice = 117027;  // the last N points
constexpr int32_t IdTooFewFeatures = 117066;
constexpr int32_t IdChosenFeatures = 117068;
constexpr double MethodFontPoints = 13.5;

// The bounds {0,1} and {0,-1} give two rows with no columns, so the set starts empty and
// upperBound(2) is -1.
std::shared_ptr<VariantArray> emptyFeatureTable() {
    return VariantArray::create({{0, 1}, {0, -1}});
}
}  // namespace

FormConstructBestFit::FormConstructBestFit(const BestFitKind& kind)
    : FormConstructFrame(kind.formName, kind.helpContextId, 1),
      kind_(kind),
      chosen_(emptyFeatureTable()) {
    // Layout in twips; Form_Load sizes and places the dialog around it.
    image_ = AddControl<QLabel>("Image1");
    SetGeometryTwips(image_, 120, 120, 720, 720);
    image_->setAlignment(Qt::AlignCenter);

    lblMethod_ = AddControl<QLabel>("lblMethod");
    SetGeometryTwips(lblMethod_, 960, 120, 6360, 1080);
    lblMethod_->setAlignment(Qt::AlignCenter);
    lblMethod_->setWordWrap(true);

    fraData_ = AddControl<QGroupBox>("fraData");
    SetGeometryTwips(fraData_, 120, 1320, 7200, 1200);
    cmdFeature_ = AddControl<QPushButton>("cmdFeature", 0, fraData_);
    SetGeometryTwips(cmdFeature_, 240, 240, 6720, 780);
    connect(cmdFeature_, &QPushButton::clicked, this, &FormConstructBestFit::cmdFeature_Click);

    CreateStandardButtons();
    for (QWidget* button : StandardButtons()) MoveTwips(button, 0, 2640);
    // The client area is 7440 by 3120 twips. The non-client sizes are added so that the border and
    // title bar do not take space from it.
    SetFormSizeTwips(7440 + NonClientWidthTwips(), 3120 + NonClientHeightTwips());
}

void FormConstructBestFit::LoadCaptions() {
    setWindowTitle(resText(kind_.captionId));
    lblMethod_->setText(resText(kind_.methodLabelId));
    QFont font = lblMethod_->font();
    font.setPointSizeF(MethodFontPoints);
    lblMethod_->setFont(font);
    image_->setPixmap(FeatureIconPixmap("G" + std::to_string(kind_.imageCode), ToPixelsX(720) - 4));
    fraData_->setTitle(QString());
    // Shows the default text for N until SetUpFeatureSlots picks the actual features.
    ShowFeatureButtonText(IdDefaultChoice, kind_.minimumFeatures);
}

void FormConstructBestFit::RegisterWithScreenRes() {
    for (QPushButton* button : StandardButtons()) Screen().SetCommand(button);
    QFont font = cmdFeature_->font();
    font.setPointSize(Screen().CmdButtonFontSize());
    cmdFeature_->setFont(font);
}

void FormConstructBestFit::SetUpFeatureSlots() {
    SetPointTypes();
    ChooseNewestFeatures();
    UpdateOkButton();
}

// The point-like slot kind: the features that yield a point (points, circles, spheres, ellipses).
void FormConstructBestFit::SetPointTypes() {
    SetAllowedTypes(FindSlotKind(slotkind::PointLike)->allowedTypes);
}

// Sets the point types again before refreshing, so the count covers only point-like features. It
// takes the first min(available, N) rows of the query. For example, with N = 4 and 2 features
// available, chosenCount_ is 2, the button shows the too-few text with 2, and OK stays disabled.
void FormConstructBestFit::ChooseNewestFeatures() {
    SetPointTypes();
    RefreshFeatureQuery();
    const int16_t available = FeatureCount();
    chosenCount_ = std::min<int16_t>(available, kind_.minimumFeatures);
    // With nothing available, chosenCount_ is 0, and the bounds 0..-1 give an empty set again.
    chosen_ = VariantArray::create({{0, 1}, {0, chosenCount_ - 1}});
    for (int16_t i = 0; i < chosenCount_; ++i) {
        chosen_->at({0, i}) = Feature(0, i);
        chosen_->at({1, i}) = Feature(1, i);
    }
    if (available >= kind_.minimumFeatures)
        ShowFeatureButtonText(IdDefaultChoice, kind_.minimumFeatures);
    else
        ShowFeatureButtonText(IdTooFewFeatures, available);
}

void FormConstructBestFit::ShowFeatureButtonText(int32_t id, int16_t count) {
    cmdFeature_->setText(resTextFormatted(id, {Variant::i2(count)}));
    // The full size is restored before FitCaption, so a shrink made for an earlier, longer text
    // does not carry over to this one.
    QFont font = cmdFeature_->font();
    font.setPointSize(Screen().CmdButtonFontSize());
    cmdFeature_->setFont(font);
    FitCaption(cmdFeature_);  // a long translation shrinks instead of being cut
}

void FormConstructBestFit::UpdateOkButton() {
    OkButton()->setEnabled(chosenCount_ >= kind_.minimumFeatures);
}

QWidget* FormConstructBestFit::DataFrame() const {
    return fraData_;
}

void FormConstructBestFit::Form_Activate() {
    // An activation that arrives late, after OK hid the dialog for its transaction, must not
    // bring it back, nor take the focus from a modal dialog that has opened meanwhile.
    if (isVisible() && !QApplication::activeModalWidget())
        Show();
}

void FormConstructBestFit::cmdFeature_Click() {
    RunHandler([&] {
        RunFeatureSelection(
            0,
            [&](Dispatch& select) {
                // Datum features 1 to 6 and measures 5 to 11 are switched off in the selection
                // dialog before the query is refreshed.
                for (int i = 1; i <= 6; ++i) select.call("SetDatumFeature", i, false);
                for (int i = 5; i <= 11; ++i) select.call("SetMeasure", i, false);
                SetPointTypes();  // the frame refreshes the query with these next
            },
            [&](Dispatch& select) {
                // args[4] is read back after the call. The dialog starts from the current set and
                // may put a new array there. The set is replaced only on OK and only when an array
                // came back, so a cancel keeps the earlier choice.
                std::vector<Variant> args{Variant::i2(1), Variant(AutomationObject()),
                                          Variant(MeasuringAgent()),
                                          Variant::i2(kind_.minimumFeatures), Variant(chosen_)};
                int16_t result = select.invoke("Invoke", InvokeKind::Method, args).toInt16();
                if (result == ResultOK && args[4].isArray())
                    chosen_ = args[4].toArray();
                return result;
            },
            [&](int16_t result) {
                if (result == ResultOK) {
                    // upperBound(2) is the last column index, so a returned array with columns
                    // 0..4 gives chosenCount_ 5.
                    chosenCount_ = static_cast<int16_t>(chosen_->upperBound(2) + 1);
                    ShowFeatureButtonText(IdChosenFeatures, chosenCount_);
                }
                // Runs after a cancel too, so OK always follows the current count.
                UpdateOkButton();
            });
    });
}

// With two chosen features whose row-0 entries are P1 and P2, the list is "CB INTERNAL", "BM
// INTERNAL,P1", "BM INTERNAL,P2", "CM OFF", then the kind's build instruction.
std::vector<std::string> FormConstructBestFit::ConstructionInstructions() const {
    std::vector<std::string> instructions{"CB INTERNAL"};
    for (int16_t i = 0; i < chosenCount_; ++i)
        instructions.push_back("BM INTERNAL," + chosen_->at({0, i}).toString());
    instructions.push_back("CM OFF");
    instructions.push_back(kind_.buildInstruction);
    return instructions;
}

}  // namespace quorbel
