#pragma once

#include "construct/FormConstructBestFit.h"

namespace quorbel {

// The cylinder as the best fit through at least 5 point-like features.
class FormConstructCylinder : public FormConstructBestFit {
    Q_OBJECT

  public:
    static constexpr BestFitKind Kind{
        "FormConstructCylinder", 5, "BI INTERNAL,PLNE", 117033, 117035, 7002, 10};
    FormConstructCylinder() : FormConstructBestFit(Kind) {}
};

}  // namespace quorbel
