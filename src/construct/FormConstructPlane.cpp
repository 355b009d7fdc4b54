/*
 * Describes the plane dialog to the shared gallery frame and maps its chosen method to host
 * instructions. Method 1 gathers three or more points into a point set. Methods 2 to 9 each take
 * two slots whose kinds follow the table order, so reordering the entries renumbers the methods
 * and breaks the switch below.
 */
#include "construct/FormConstructPlane.h"

#include "construct/GallerySlotKinds.h"

namespace quorbel {

namespace {
using namespace slotkind;

GalleryDesign planeDesign() {
    GalleryDesign d;
    d.formName = "FormConstructPlane";
    d.helpContextId = 7005;
    d.captionId = 117048;
    d.width = 9210;
    d.height = 4260;
    d.lblMethod = {60, 120, 9075, 800};
    d.tbGallery = {60, 1080, 9075, 870};
    d.fraData = {60, 2160, 9075, 1305};
    d.titleTop = 240;
    d.displayTop = 570;
    // The slots sit 330 twips further right than in the line and point dialogs, inside a frame
    // that is 660 twips wider.
    d.slotLeft[0] = 660;
    d.buttonLeft[0] = 3690;
    d.slotLeft[1] = 5040;
    d.buttonLeft[1] = 8040;
    d.methods = {
        {117050, PointLike, PointLike, "PlaneThroughPoints"},
        {117051, PointLike, PointLike, "PlaneMidPoints"},
        {117052, LineLike, LineLike, "PlaneMidLines"},
        {117053, Plane, Plane, "PlaneMidPlanes"},
        {117054, PointLike, LineLike, "PlanePointLine"},
        {117055, PointLike, LineLike, "PlanePointNormalLine"},
        {117056, PointLike, Plane, "PlanePointParallelPlane"},
        {117057, LineLike, LineLike, "PlaneLineParallelLine"},
        {117058, LineLike, Plane, "PlaneLineNormalPlane"},
    };
    d.knownKinds = {PointLike, Plane, LineLike, CircularArc};
    d.minimumPoints = 3;
    d.resizedToolbarHeight = 2520;
    d.postsResize = true;
    d.slotButtonExtraWidth = 45;
    return d;
}
}  // namespace

FormConstructPlane::FormConstructPlane() : FormConstructGallery(planeDesign()) {}

std::vector<std::string> FormConstructPlane::ConstructionInstructions() const {
    // Methods 2, 3, 6 and 9 send "NP A,B". Methods 4, 5, 7 and 8, and any unlisted number, send
    // "PP A,B". Method 1 wraps the points in the sequence that ends with "BP INTERNAL".
    switch (Method()) {
        case 1:
            return PointSetInstructions("BP INTERNAL");
        case 2:
        case 3:
        case 6:
        case 9:
            return {TwoSlotInstruction("NP ")};
        default:
            return {TwoSlotInstruction("PP ")};
    }
}

}  // namespace quorbel
