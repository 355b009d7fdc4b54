#pragma once

#include "construct/FormConstructFrame.h"

class QGroupBox;
class QLabel;

namespace quorbel {

// What distinguishes the four best-fit dialogs.
struct BestFitKind {
    const char* formName;
    int16_t minimumFeatures;       // N
    const char* buildInstruction;  // sent after "CM OFF"
    int32_t captionId;
    int32_t methodLabelId;
    int32_t helpContextId;
    int16_t imageCode;  // the feature kind's picture
};

// A feature fitted through the last N (or any chosen set of at least N) point-like features.
class FormConstructBestFit : public FormConstructFrame {
    Q_OBJECT

  public:
    explicit FormConstructBestFit(const BestFitKind& kind);

    int16_t ChosenCount() const { return chosenCount_; }
    const std::shared_ptr<VariantArray>& ChosenFeatures() const { return chosen_; }

  protected:
    void LoadCaptions() override;
    void RegisterWithScreenRes() override;
    void SetUpFeatureSlots() override;
    std::vector<std::string> ConstructionInstructions() const override;
    void Form_Activate() override;
    QWidget* DataFrame() const override;

  private slots:
    void cmdFeature_Click();

  private:
    void SetPointTypes();
    void ChooseNewestFeatures();
    void ShowFeatureButtonText(int32_t id, int16_t count);
    void UpdateOkButton();

    QLabel* image_;
    QLabel* lblMethod_;
    QGroupBox* fraData_;
    QPushButton* cmdFeature_;

    BestFitKind kind_;
    std::shared_ptr<VariantArray> chosen_;
    int16_t chosenCount_ = 0;
};

}  // namespace quorbel
