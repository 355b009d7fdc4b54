#pragma once

#include "construct/FormConstructBestFit.h"
#include "select/FeatureTypeCodes.h"

namespace quorbel {

// The ellipse as the best fit through at least 5 point-like features.
class FormConstructEllipse : public FormConstructBestFit {
    Q_OBJECT

  public:
    static constexpr BestFitKind Kind{
        "FormConstructEllipse", 5, "BD INTERNAL", 117036, 117038, 7003, ftype::EllipseInner};
    FormConstructEllipse() : FormConstructBestFit(Kind) {}
};

}  // namespace quorbel
