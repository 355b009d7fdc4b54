// The point, line, plane and width dialogs in every method's layout, with a host that has
// inputs of every kind and once more with none (every slot shows the empty-slot text), and the
// line dialog once more with too few points.
#include "gallery/Gallery.h"
#include "gallery/GalleryMethods.h"

namespace {

using quorbel::Feature;
using quorbel::gallery::NamedFeature;

std::vector<Feature> everyKind() {
    return {NamedFeature("PNT2", 1),  NamedFeature("PNT1", 1), NamedFeature("LIN2", 3),
            NamedFeature("LIN1", 3),  NamedFeature("PLN2", 2), NamedFeature("PLN1", 2),
            NamedFeature("CIR2", 4),  NamedFeature("CIR1", 4), NamedFeature("CYL1", 10),
            NamedFeature("WID1", 20), NamedFeature("PNT0", 1)};
}

}  // namespace

QUORBEL_GALLERY_SHOTS(FormConstructGallery) {
    using quorbel::gallery::Methods;
    using quorbel::gallery::ShootMethods;
    for (const char* form :
         {"FormConstructPoint", "FormConstructLine", "FormConstructPlane", "FormConstructWidth"}) {
        ShootMethods(shots, form, everyKind());
        ShootMethods(shots, form, {}, "-Empty");
    }
    ShootMethods(shots, "FormConstructLine", {NamedFeature("PNT1", 1)}, "-TooFew",
                 Methods::FirstOnly);
}
