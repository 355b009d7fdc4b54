/*
 * Describes the width dialog: line to point and line to line. Its toolbar sits beside the method
 * label instead of above it. It has no multi-point method and no deferred toolbar resize, and slot
 * 0 keeps the reference-frame tab in the selection dialog.
 */
#include "construct/FormConstructWidth.h"

#include "construct/GallerySlotKinds.h"

namespace quorbel {

namespace {
using namespace slotkind;

GalleryDesign widthDesign() {
    GalleryDesign d;
    d.formName = "FormConstructWidth";
    d.helpContextId = 7008;
    d.captionId = 117062;
    d.width = 8610;
    d.height = 3270;
    d.tbGallery = {90, 90, 2445, 870};
    d.lblMethod = {2550, 180, 5955, 975};
    d.fraData = {90, 1170, 8415, 1305};
    d.titleTop = 240;
    d.displayTop = 570;
    d.slotLeft[0] = 330;
    d.buttonLeft[0] = 3360;
    d.slotLeft[1] = 4710;
    d.buttonLeft[1] = 7710;
    d.methods = {
        {117064, LineLike, PointLike, "WidthLinePoint"},
        {117065, LineLike, LineLike, "WidthLineLine"},
    };
    d.knownKinds = {PointLike, Plane, LineLike, CircularArc};
    d.slot0KeepsRefFrame = true;
    d.refreshesAfterSelection = true;
    return d;
}
}  // namespace

FormConstructWidth::FormConstructWidth() : FormConstructGallery(widthDesign()) {}

std::vector<std::string> FormConstructWidth::ConstructionInstructions() const {
    // "CM OFF" goes out ahead of "WB A,B", in that order.
    return {"CM OFF", TwoSlotInstruction("WB ")};
}

}  // namespace quorbel
