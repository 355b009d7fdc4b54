// The circle dialog in every method's layout, a typed basic value in each value box, once more
// with no feature at all (empty slots, empty value boxes), and once more with too few points.
#include <QLineEdit>

#include "gallery/Gallery.h"
#include "gallery/GalleryMethods.h"
#include "services/modUtilities.h"

namespace {

using quorbel::Feature;
using quorbel::gallery::NamedFeature;

std::vector<Feature> conesSpheresAndPlanes() {
    return {NamedFeature("PNT3", 1),  NamedFeature("PNT2", 1), NamedFeature("PNT1", 1),
            NamedFeature("CON1", 13), NamedFeature("SPH1", 7), NamedFeature("PLN1", 2)};
}

// A value an operator could type, in the locale's format: no minus for a radius on a sphere.
void typeValue(QWidget* dialog, int method) {
    auto* box = dialog->findChild<QLineEdit*>("txtFeature(1)");
    if (box && !box->isReadOnly())
        box->setText(QString(method == 6 ? "" : "-") + "12" + quorbel::LocaleDecimalSeparator() +
                     "5");
}

}  // namespace

QUORBEL_GALLERY_SHOTS(FormConstructCircle) {
    using quorbel::gallery::Methods;
    using quorbel::gallery::ShootMethods;
    ShootMethods(shots, "FormConstructCircle", conesSpheresAndPlanes(), QString(), Methods::All,
                 typeValue);
    ShootMethods(shots, "FormConstructCircle", {}, "-Empty");
    ShootMethods(shots, "FormConstructCircle", {NamedFeature("PNT1", 1)}, "-TooFew",
                 Methods::FirstOnly);
}
