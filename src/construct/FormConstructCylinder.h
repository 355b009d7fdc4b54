#pragma once

#include "construct/FormConstructBestFit.h"
#include "select/FeatureTypeCodes.h"

namespace quorbel {

// The cylinder as the best fit through at least 5 point-like features.
class FormConstructCylinder : public FormConstructBestFit {
    Q_OBJECT

  public:
    static constexpr BestFitKind Kind{
        "FormConstructCylinder", 5, "BI INTERNAL,PLNE", 117033, 117035, 7002, ftype::CylinderInner};
    FormConstructCylinder() : FormConstructBestFit(Kind) {}
};

}  // namespace quorbel
