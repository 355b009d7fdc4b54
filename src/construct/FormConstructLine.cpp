/*
 * Describes the line dialog to the shared gallery frame as a design table and turns the chosen
 * method into host instructions. The order of the table fixes the method numbers. Method 1
 * collects at least two points in a point set, and methods 2 to 7 each take two feature slots of
 * the listed kinds.
 */
#include "construct/FormConstructLine.h"

#include "construct/GallerySlotKinds.h"

namespace quorbel {

namespace {
using namespace slotkind;

GalleryDesign lineDesign() {
    GalleryDesign d;
    d.formName = "FormConstructLine";
    d.helpContextId = 7004;
    d.captionId = 117039;
    d.width = 8580;
    d.height = 4215;
    d.lblMethod = {90, 180, 8415, 800};
    d.tbGallery = {90, 1140, 8415, 870};
    d.fraData = {90, 2220, 8415, 1305};
    d.titleTop = 240;
    d.displayTop = 570;
    d.slotLeft[0] = 330;
    d.buttonLeft[0] = 3360;
    d.slotLeft[1] = 4710;
    d.buttonLeft[1] = 7710;
    d.methods = {
        {117041, PointLike, PointLike, "LineThroughPoints"},
        {117042, LineLike, Plane, "LineProjectOnPlane"},
        {117043, Plane, Plane, "LinePlanePlane"},
        {117044, PointLike, LineLike, "LinePointNormalLine"},
        {117045, PointLike, Plane, "LinePointNormalPlane"},
        {117046, PointLike, LineLike, "LinePointParallelLine"},
        {117047, LineLike, LineLike, "LineShortest"},
    };
    d.knownKinds = {PointLike, Plane, LineLike, CircularArc};
    d.minimumPoints = 2;
    // Form_Load and Form_Activate post a deferred cmdResize click, which sets the toolbar to this
    // height.
    d.resizedToolbarHeight = 2510;
    d.postsResize = true;
    d.slotButtonExtraWidth = 45;
    return d;
}
}  // namespace

FormConstructLine::FormConstructLine() : FormConstructGallery(lineDesign()) {}

std::vector<std::string> FormConstructLine::ConstructionInstructions() const {
    // Methods 2, 3 and 6 send "PL A,B" with the two slot texts. Methods 4, 5 and 7, and any
    // unlisted number, send "NL A,B". Method 1 sends the point-set sequence that ends with "B3
    // INTERNAL".
    switch (Method()) {
        case 1:
            return PointSetInstructions("B3 INTERNAL");
        case 2:
        case 3:
        case 6:
            return {TwoSlotInstruction("PL ")};
        default:
            return {TwoSlotInstruction("NL ")};
    }
}

}  // namespace quorbel
