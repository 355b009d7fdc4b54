#pragma once

#include "construct/FormConstructGallery.h"

namespace quorbel {

// A line through two or more points, or from two features: a projection, an intersection, a
// normal, a parallel or the shortest line between two lines.
class FormConstructLine : public FormConstructGallery {
    Q_OBJECT

  public:
    FormConstructLine();

  protected:
    std::vector<std::string> ConstructionInstructions() const override;
};

}  // namespace quorbel
