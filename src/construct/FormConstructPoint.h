#pragma once

#include "construct/FormConstructGallery.h"

namespace quorbel {

// A point from two features: a midpoint, an intersection or a projection. The two arc
// intersections have two solutions; the signed working plane axis picks one.
class FormConstructPoint : public FormConstructGallery {
    Q_OBJECT

  public:
    FormConstructPoint();

    const std::string& WorkingPlaneAxis() const { return axis_; }

  protected:
    void LoadCaptions() override;
    void SetUpFeatureSlots() override;
    void LayOutExtras() override;
    void MethodChosen(int16_t method) override;
    std::vector<std::string> ConstructionInstructions() const override;
    bool CreatesHostObjectsAtStart() const override { return true; }

  private slots:
    void cmdWorkingPlane_Click();

  private:
    bool UsesAxis(int16_t method) const { return method == 4 || method == 5; }
    void EnableAxisControls(bool enabled);

    QLabel* lblWorkingPlaneTitle_;
    QLabel* lblWorkingPlane_;
    QPushButton* cmdWorkingPlane_;
    std::string axis_ = "+X";
};

}  // namespace quorbel
