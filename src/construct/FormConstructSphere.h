#pragma once

#include "construct/FormConstructBestFit.h"
#include "select/FeatureTypeCodes.h"

namespace quorbel {

// The sphere as the best fit through at least 4 point-like features.
class FormConstructSphere : public FormConstructBestFit {
    Q_OBJECT

  public:
    static constexpr BestFitKind Kind{"FormConstructSphere", 4, "BS INTERNAL", 117059, 117061, 7007,
                                      ftype::SphereInner};
    FormConstructSphere() : FormConstructBestFit(Kind) {}
};

}  // namespace quorbel
