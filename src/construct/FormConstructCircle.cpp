#include "construct/FormConstructCircle.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "automation/AutomationError.h"
#include "automation/HostNumber.h"
#include "construct/GallerySlotKinds.h"
#include "forms/FormUtilities.h"
#include "forms/ResText.h"
#include "forms/Twips.h"
#include "forms/TypedNumber.h"
#include "services/Log.h"
#include "touch/FormKeypad.h"

namespace quorbel {

namespace {
using namespace slotkind;
constexpr int32_t IdRadiusTitle = 117028;
constexpr int32_t IdDistanceTitle = 117029;
constexpr int32_t IdAxisTitle = 117071;
constexpr int16_t RadiusOnSphere = 6;
const char* const Axes[] = {"X", "Y", "Z"};

GalleryDesign circleDesign() {
    GalleryDesign d;
    d.formName = "FormConstructCircle";
    d.helpContextId = 7000;
    d.captionId = 117018;
    d.width = 8550;
    d.height = 4245;
    d.lblMethod = {60, 90, 8415, 800};
    d.tbGallery = {60, 1020, 8415, 870};
    d.fraData = {60, 2160, 8415, 1305};
    d.titleTop = 240;
    d.displayTop = 540;
    d.slotLeft[0] = 330;
    d.displayLeft[0] = 360;
    d.buttonLeft[0] = 3360;
    d.slotLeft[1] = 4710;
    d.buttonLeft[1] = 7710;
    d.displayHeight = 330;
    d.textBoxDisplays = true;
    d.methods = {
        {117020, PointLike, PointLike, "CircleThroughPoints"},
        {117021, Cone, TypedValue, "CircleConeRadius"},
        {117022, Cone, TypedValue, "CircleConeApexDistance"},
        {117023, Cone, Plane, "CircleConePlane"},
        {117070, Cone, TypedValue, "CircleConeAxis"},
        {117024, Sphere, TypedValue, "CircleSphereRadius"},
        {117025, Sphere, TypedValue, "CircleSphereCentreDistance"},
        {117026, Sphere, Plane, "CircleSpherePlane"},
        {117070, Sphere, TypedValue, "CircleSphereAxis"},
    };
    d.knownKinds = {PointLike, Plane, Sphere, Cone, TypedValue};
    d.minimumPoints = 3;
    d.postsResize = true;  // its deferred resize leaves the toolbar as it is
    d.warnsSameFeature = false;
    d.slotButtonExtraWidth = 45;
    return d;
}

bool usesAxis(int16_t method) {
    return method == 5 || method == 9;
}

bool takesRadius(int16_t method) {
    return method == 2 || method == 6;
}

}  // namespace

FormConstructCircle::FormConstructCircle() : FormConstructGallery(circleDesign()) {
    lblPerpAxis_ = AddControl<QLabel>("lblPerpAxis", Frame());
    lblPerpAxis_->setAutoFillBackground(false);  // transparent on the frame
    SetGeometryTwips(lblPerpAxis_, 3840, 240, 735, 345);
    cboPerpAxis_ = AddControl<QComboBox>("cboPerpAxis", Frame());
    for (const char* axis : Axes) cboPerpAxis_->addItem(QString::fromLatin1(axis));
    SetGeometryTwips(cboPerpAxis_, 3840, 540, 735, 315);
    lblPerpAxis_->hide();
    cboPerpAxis_->hide();

    for (int i = 0; i < 2; ++i) {
        QLineEdit* box = Box(i);
        box->installEventFilter(this);
        OnKeyPress(box, [this, i](int16_t& keyAscii) { txtFeature_KeyPress(i, keyAscii); });
    }
    // OK follows the value as it is typed, so that no empty value is ever sent.
    connect(Box(1), &QLineEdit::textChanged, this, [this] {
        if (IsLoaded() && IsValueMethod(Method()))
            UpdateOkButton();
    });
    // Slot 0 always shows a feature: locked, on the button face.
    PaintBox(Box(0), false);
    SetValueBox(false);
}

QLineEdit* FormConstructCircle::Box(int slot) const {
    return static_cast<QLineEdit*>(FeatureDisplay(slot));
}

bool FormConstructCircle::IsValueMethod(int16_t method) {
    return method != 1 && method != 4 && method != 8;
}

QString FormConstructCircle::Axis() const {
    return cboPerpAxis_->currentText();
}

// ---- Loading -------------------------------------------------------------------------------

void FormConstructCircle::LoadCaptions() {
    FormConstructGallery::LoadCaptions();
    lblPerpAxis_->setText(resText(IdAxisTitle));
}

void FormConstructCircle::LayOutExtras() {
    const TwipsRect title = GeometryTwips(FeatureTitle(1));
    const TwipsRect axis = GeometryTwips(lblPerpAxis_);
    const TwipsRect box = GeometryTwips(cboPerpAxis_);
    SetGeometryTwips(cboPerpAxis_, box.left, title.top + title.height + 60, box.width,
                     std::max(box.height, ToTwipsY(cboPerpAxis_->sizeHint().height())));
    // The axis title ends where the slot titles end, so that its box stands in line with the
    // value box.
    SetGeometryTwips(lblPerpAxis_, axis.left, axis.top, axis.width,
                     std::min(axis.height, title.height));
}

void FormConstructCircle::SetUpFeatureSlots() {
    // Every load starts on method 1, whatever a former life of the dialog left.
    lblPerpAxis_->hide();
    cboPerpAxis_->hide();
    SetValueBox(false);
    SelectAxisFromCommonData();
    FormConstructGallery::SetUpFeatureSlots();
}

void FormConstructCircle::SelectAxisFromCommonData() {
    // The host keeps the operator's last axis as 2, 3 or 4 for X, Y or Z. Without common data
    // (the frame has said so already), or with any other value, X stays selected.
    int index = 0;
    try {
        DispatchPtr commonData = MLB();
        if (!commonData)
            return;
        index = commonData->get("s3").toInt16() - 2;
    } catch (const AutomationError& e) {
        // The construction reads the common data again and fails visibly if it is still gone.
        qCDebug(lcQuorbel) << "circle axis: no s3 at load:" << e.description().c_str();
    }
    cboPerpAxis_->setCurrentIndex(index >= 0 && index <= 2 ? index : 0);
}

// ---- Methods -------------------------------------------------------------------------------

void FormConstructCircle::MethodChosen(int16_t method) {
    FormConstructGallery::MethodChosen(method);
    if (method != 1) {
        SetValueBox(false);
        if (IsValueMethod(method)) {
            FeatureButton(1)->hide();
            FeatureTitle(1)->setText(
                resText(takesRadius(method) ? IdRadiusTitle : IdDistanceTitle));
            SetValueBox(true);
        }
    }
    lblPerpAxis_->setVisible(usesAxis(method));
    cboPerpAxis_->setVisible(usesAxis(method));
}

void FormConstructCircle::SetValueBox(bool open) {
    QLineEdit* box = Box(1);
    box->setReadOnly(!open);
    if (open)
        SetDisplayText(1, QString());  // empty, in the font a typed value takes
    PaintBox(box, open);
}

void FormConstructCircle::PaintBox(QLineEdit* box, bool open) const {
    QPalette colours = box->palette();
    colours.setColor(QPalette::Base, palette().color(open ? QPalette::Base : QPalette::Button));
    box->setPalette(colours);
}

void FormConstructCircle::EmptyValueBox(int slot) {
    SetDisplayText(slot, QString());
}

void FormConstructCircle::UpdateOkButton() {
    const int16_t method = Method();
    if (method == 1) {
        FormConstructGallery::UpdateOkButton();  // enough points
        return;
    }
    // A cone or sphere with a plane (never the same feature, so no same-feature rule), or with
    // a typed value.
    const bool secondReady = IsValueMethod(method) ? TypedValue().has_value() : !SlotEmpty(1);
    OkButton()->setEnabled(!SlotEmpty(0) && secondReady);
}

// ---- The value box -------------------------------------------------------------------------

bool FormConstructCircle::eventFilter(QObject* watched, QEvent* event) {
    for (int i = 0; i < 2; ++i) {
        if (watched != Box(i))
            continue;
        if (event->type() == QEvent::FocusIn) {
            SelectAllText(Box(i), true);
        } else if (event->type() == QEvent::MouseButtonPress && Touch() && !Box(i)->isReadOnly()) {
            txtFeature_MouseDown(i);
            return true;
        }
        break;
    }
    return FormConstructGallery::eventFilter(watched, event);
}

void FormConstructCircle::txtFeature_KeyPress(int index, int16_t& keyAscii) {
    // A radius on a sphere is never negative; every other basic value may be.
    FilterNumericKey(keyAscii, Box(index), Method() != RadiusOnSphere, true);
}

void FormConstructCircle::txtFeature_MouseDown(int index) {
    auto keepAlive = KeepAlive();
    RunHandler([&] {
        QPointer<FormConstructCircle> self(this);
        const std::string prompt = FeatureTitle(index)->text().toStdString();
        const std::string current = Box(index)->text().toStdString();
        FormPtr<FormKeypad> keypad = MakeForm<FormKeypad>();
        // The keypad offers no sign where the key filter refuses the minus.
        const double value = Method() == RadiusOnSphere
                                 ? keypad->GetUnsignedDouble(prompt, Variant(current))
                                 : keypad->GetDouble(prompt, Variant(current));
        // Cancel changes nothing; and the host may have ended the construction meanwhile.
        if (keypad->Cancelled() || !self || !IsLoaded() || Box(index)->isReadOnly())
            return;
        Box(index)->setText(TypedNumber(value));
    });
}

std::optional<double> FormConstructCircle::TypedValue() const {
    // Whatever way the text got into the box (typed, pasted, dropped, the keypad), only a
    // number in the operator's locale counts, and a radius on a sphere is never negative.
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(Box(1)->text(), &ok);
    if (!ok || !std::isfinite(value) || (Method() == RadiusOnSphere && value < 0))
        return std::nullopt;
    return value;
}

std::string FormConstructCircle::BasicValue() const {
    const std::optional<double> value = TypedValue();
    // OK is disabled without a number; a construction never sends anything else.
    if (!value)
        throw AutomationError::standard(err::TypeMismatch, "FormConstructCircle");
    return HostNumber(*value);
}

// ---- Instructions --------------------------------------------------------------------------

std::vector<std::string> FormConstructCircle::ConstructionInstructions() const {
    const std::string feature = SlotText(0);
    switch (Method()) {
        case 1: {
            std::vector<std::string> instructions = PointSetInstructions("CM OFF");
            instructions.push_back("BC INTERNAL");
            return instructions;
        }
        case 2:
        case 6:
            return {"KK R," + BasicValue() + "," + feature};
        case 3:
        case 7:
            return {"KK O," + BasicValue() + "," + feature};
        case 4:
        case 8:
            return {"KK I," + SlotText(1) + "," + feature};
        default:
            return {"KK " + Axis().toStdString() + "," + BasicValue() + "," + feature};
    }
}

}  // namespace quorbel
