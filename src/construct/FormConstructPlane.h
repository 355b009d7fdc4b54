#pragma once

#include "construct/FormConstructGallery.h"

namespace quorbel {

// A plane through three or more points, or from two features: a mid-plane, a plane through a
// point or a line, normal or parallel to a second feature.
class FormConstructPlane : public FormConstructGallery {
    Q_OBJECT

  public:
    FormConstructPlane();

  protected:
    std::vector<std::string> ConstructionInstructions() const override;
};

}  // namespace quorbel
