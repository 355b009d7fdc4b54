#pragma once

#include "construct/FormConstructGallery.h"

#include <optional>

class QComboBox;
class QLineEdit;

namespace quorbel {

// A circle through three or more points, or a section of a cone or a sphere: at a basic radius,
// at a basic distance from the apex or centre, by a plane, or at a basic distance along an
// axis. The six value methods take the basic value in slot 1, whose box then takes typed
// numbers (or the keypad's in touch-screen mode); the axis methods also take X, Y or Z.
class FormConstructCircle : public FormConstructGallery {
    Q_OBJECT

  public:
    FormConstructCircle();

    // The axis the axis methods send: "X", "Y" or "Z".
    QString Axis() const;

  protected:
    void LoadCaptions() override;
    void SetUpFeatureSlots() override;
    void LayOutExtras() override;
    void MethodChosen(int16_t method) override;
    void UpdateOkButton() override;
    void EmptyValueBox(int slot) override;
    std::vector<std::string> ConstructionInstructions() const override;

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    static bool IsValueMethod(int16_t method);
    QLineEdit* Box(int slot) const;
    // Locked boxes show a feature on the button face; the value box is open and white.
    void SetValueBox(bool open);
    void PaintBox(QLineEdit* box, bool open) const;
    void SelectAxisFromCommonData();
    void txtFeature_KeyPress(int index, int16_t& keyAscii);
    void txtFeature_MouseDown(int index);
    // The basic value the box holds, if it holds one the method takes.
    std::optional<double> TypedValue() const;
    // The basic value as the host reads numbers.
    std::string BasicValue() const;

    QLabel* lblPerpAxis_;
    QComboBox* cboPerpAxis_;
};

}  // namespace quorbel
