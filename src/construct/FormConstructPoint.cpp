/*
 * Builds the point dialog on the gallery frame and adds a working-plane axis row below the two
 * slots. Only the two arc intersections, methods 4 and 5, use this row, because they have two
 * solutions. The axis lives in axis_, returns to "+X" on each slot setup, is changed through a
 * selection dialog and is shown in lblWorkingPlane_. The axis instruction reads the axis back from
 * that label.
 */
#include "construct/FormConstructPoint.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "construct/GallerySlotKinds.h"
#include "forms/FitCaption.h"
#include "forms/FormAdaptor.h"
#include "forms/ResText.h"
#include "forms/Twips.h"
#include "select/FormSelectSWP.h"

namespace quorbel {

namespace {
using namespace slotkind;
constexpr int32_t IdAxisTitle = 117007;

GalleryDesign pointDesign() {
    GalleryDesign d;
    d.formName = "FormConstructPoint";
    d.helpContextId = 7006;
    d.captionId = 117001;
    d.width = 8610;
    d.height = 5490;
    d.lblMethod = {90, 150, 8415, 800};
    d.tbGallery = {90, 1080, 8415, 870};
    // The frame is taller than in the line or plane dialog because its lower part holds the axis
    // row.
    d.fraData = {90, 2160, 8415, 2085};
    d.titleTop = 240;
    d.displayTop = 570;
    d.slotLeft[0] = 330;
    d.buttonLeft[0] = 3360;
    d.slotLeft[1] = 4710;
    d.buttonLeft[1] = 7710;
    d.methods = {
        {117010, PointLike, PointLike, "PointMidpoint"},
        {117011, LineLike, LineLike, "PointLineLine"},
        {117012, LineLike, Plane, "PointLinePlane"},
        {117013, CircularArc, CircularArc, "PointArcArc"},
        {117014, CircleOrCylinder, LineOrWidth, "PointArcLine"},
        {117015, PointLike, LineLike, "PointProjectLine"},
        {117016, PointLike, Plane, "PointProjectPlane"},
    };
    d.knownKinds = {PointLike, Plane, LineLike, CircularArc, CircleOrCylinder, LineOrWidth};
    d.resizedToolbarHeight = 2505;
    d.postsResize = true;
    // Here a line-like slot keeps the whole reference frame in the selection dialog, not only the
    // three axes.
    d.lineKindRestricted = false;
    d.refreshesAfterSelection = true;
    return d;
}
}  // namespace

FormConstructPoint::FormConstructPoint() : FormConstructGallery(pointDesign()) {
    lblWorkingPlaneTitle_ = AddControl<QLabel>("lblWorkingPlaneTitle", Frame());
    SetGeometryTwips(lblWorkingPlaneTitle_, 330, 1170, 4425, 330);
    lblWorkingPlane_ = AddControl<QLabel>("lblWorkingPlane", Frame());
    lblWorkingPlane_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    SetGeometryTwips(lblWorkingPlane_, 330, 1500, 3000, 315);
    cmdWorkingPlane_ = AddControl<QPushButton>("cmdWorkingPlane", Frame());
    SetGeometryTwips(cmdWorkingPlane_, 3360, 1500, 315, 315);
    // The row stays off until a method that uses the axis is chosen.
    EnableAxisControls(false);
    connect(cmdWorkingPlane_, &QPushButton::clicked, this,
            &FormConstructPoint::cmdWorkingPlane_Click);
}

void FormConstructPoint::LoadCaptions() {
    FormConstructGallery::LoadCaptions();
    lblWorkingPlaneTitle_->setText(resText(IdAxisTitle));
    cmdWorkingPlane_->setText(QStringLiteral("..."));
}

void FormConstructPoint::LayOutExtras() {
    // The row height grows with the label font: 30 twips per point plus 30, so a 9-point font
    // gives 300 twips. The button stays square at that size, flush with the label's right edge, 60
    // twips below the title.
    const double height = 30.0 * lblWorkingPlane_->font().pointSizeF() + 30;
    const TwipsRect title = GeometryTwips(lblWorkingPlaneTitle_);
    const TwipsRect label = GeometryTwips(lblWorkingPlane_);
    const double top = title.top + title.height + 60;
    SetGeometryTwips(lblWorkingPlane_, label.left, top, label.width, height);
    SetGeometryTwips(cmdWorkingPlane_, label.left + label.width, top, height, height);
    FitCaption(cmdWorkingPlane_);
}

void FormConstructPoint::SetUpFeatureSlots() {
    FormConstructGallery::SetUpFeatureSlots();
    axis_ = "+X";
}

void FormConstructPoint::EnableAxisControls(bool enabled) {
    cmdWorkingPlane_->setEnabled(enabled);
    lblWorkingPlaneTitle_->setEnabled(enabled);
    lblWorkingPlane_->setEnabled(enabled);
}

void FormConstructPoint::MethodChosen(int16_t method) {
    // The row is reset before the base step, so any method other than 4 or 5 leaves it disabled
    // and blank.
    EnableAxisControls(false);
    lblWorkingPlane_->clear();
    FormConstructGallery::MethodChosen(method);
    if (UsesAxis(method)) {
        EnableAxisControls(true);
        lblWorkingPlane_->setText(fromUtf8(axis_));
    }
}

void FormConstructPoint::cmdWorkingPlane_Click() {
    auto keepAlive = KeepAlive();
    RunHandler([&] {
        DispatchPtr swp = MakeAutomatedForm<FormSelectSWP>();
        // The selection dialog returns the chosen axis through args[0], which is read back below.
        // On any result but ResultOK, axis_ and the label keep their old values.
        std::vector<Variant> args{Variant(axis_), Variant(Touch()), Variant(Large())};
        const int16_t result = swp->invoke("Invoke", InvokeKind::Method, args).toInt16();
        if (result == ResultOK) {
            axis_ = args[0].toString();
            lblWorkingPlane_->setText(fromUtf8(axis_));
        }
    });
}

std::vector<std::string> FormConstructPoint::ConstructionInstructions() const {
    // Methods 4 and 5 append the shown axis, as in "FI A,B,+X". Every other method sends "PT A,B".
    if (UsesAxis(Method()))
        return {TwoSlotInstruction("FI ") + "," + lblWorkingPlane_->text().toStdString()};
    return {TwoSlotInstruction("PT ")};
}

}  // namespace quorbel
