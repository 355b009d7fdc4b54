#pragma once

#include "construct/FormConstructBestFit.h"
#include "select/FeatureTypeCodes.h"

namespace quorbel {

// The cone as the best fit through at least 6 point-like features.
class FormConstructCone : public FormConstructBestFit {
    Q_OBJECT

  public:
    static constexpr BestFitKind Kind{"FormConstructCone", 6, "BK INTERNAL", 117030, 117032, 7001,
                                      ftype::ConeInner};
    FormConstructCone() : FormConstructBestFit(Kind) {}
};

}  // namespace quorbel
