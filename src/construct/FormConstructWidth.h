#pragma once

#include "construct/FormConstructGallery.h"

namespace quorbel {

// A width between a line and a point, or between two lines.
class FormConstructWidth : public FormConstructGallery {
    Q_OBJECT

  public:
    FormConstructWidth();

  protected:
    std::vector<std::string> ConstructionInstructions() const override;
    // "CM OFF" is sent without a status check of its own.
    bool ChecksStatusAfter(int32_t index) const override { return index != 2; }
};

}  // namespace quorbel
