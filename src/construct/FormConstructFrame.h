#pragma once

#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "automation/Dispatch.h"
#include "automation/MemberTable.h"
#include "forms/Form.h"
#include "forms/ScreenRes.h"

class QPushButton;

namespace quorbel {

// The frame every construction dialog stands on: the operations the agent and the sub-dialogs
// call by name, the common window behaviour and the feature selection step. Its OK starts a
// ConstructionTransaction, which sends the instructions, opens the inspection report and hands
// over.
class FormConstructFrame : public Form {
    Q_OBJECT

  public:
    // Result codes of a construction and of the report.
    static constexpr int16_t ResultOK = 1;
    static constexpr int16_t ResultCancel = 2;

    FormConstructFrame(const QString& formName, int32_t helpContextId, int slotCount);

    // The members the agent and the sub-dialogs call by name (through FormAdaptor).
    static const MemberTable<FormConstructFrame>& members();

    void Start(DispatchPtr agent, const std::string& sMeasure, bool bLarge, bool bTouch);
    DispatchPtr Agent() const { return agent_; }
    DispatchPtr Context() const;
    DispatchPtr MLB();
    DispatchPtr FMC() const { return featureLibrary_; }
    int16_t FeatureCount() const { return featureCount_; }
    Variant Feature(int16_t iFeature, int32_t iIndex) const;
    void RefreshFeatureQuery();
    int16_t GetLastFeature(Variant& vFeature);
    void SetFeature(const std::string& sName, int16_t iType);
    bool InternalSendCommand(const Variant& v);
    void TouchKeyboard(const std::string& sPrompt, const Variant& ctrl);
    void PostDisable();
    void PostEnable();
    void ShowSelf();
    void Terminate();

    int16_t ResultCode() const { return resultCode_; }

  protected:
    // What each dialog adds.
    virtual void LoadCaptions() = 0;
    virtual void RegisterWithScreenRes() = 0;
    virtual void SetUpFeatureSlots() = 0;
    // The method's instructions, sent at accumulator indices 2 to k.
    virtual std::vector<std::string> ConstructionInstructions() const = 0;
    // Whether the host status is checked after the instruction at this accumulator index.
    virtual bool ChecksStatusAfter(int32_t index) const { return true; }
    // Shows a chosen feature in the slot's display control (none in some dialogs).
    virtual void ShowFeatureInSlot(int slot, const std::string& name) {}

    DispatchPtr CreateAutomationObject() override;
    void Form_Load() override;
    void Form_QueryUnload(bool& cancel, UnloadMode mode) override;
    void Form_Unload() override;

    void SetAllowedTypes(std::vector<int16_t> types) { allowedTypes_ = std::move(types); }
    Variant AllowedTypeList() const;
    const Variant& FeatureQueryTable() const { return featureTable_; }
    int16_t CurrentSlot() const { return currentSlot_; }
    int16_t ConstructionMethod() const { return method_; }
    void SetConstructionMethod(int16_t method) { method_ = method; }
    // Column slot of the selected-feature table: row 0 the name, row 1 the type code.
    Variant SelectedFeature(int row, int slot) const;
    void StoreSelectedFeature(int slot, const Variant& name, const Variant& type);
    // The point dialog holds the host's common data and feature library from Start on.
    virtual bool CreatesHostObjectsAtStart() const { return false; }
    void SetCurrentSlot(int16_t slot) { currentSlot_ = slot; }
    const std::string& MeasuringAgent() const { return measure_; }
    bool Large() const { return large_; }
    bool Touch() const { return touch_; }
    ScreenRes& Screen() { return screenRes_; }
    QPushButton* OkButton() const { return cmdOK_; }
    // OK, Cancel and Help, in that order.
    QList<QPushButton*> StandardButtons() const { return {cmdOK_, cmdCancel_, cmdHelp_}; }
    // The frame around the dialog's data: the buttons align with its right edge.
    virtual QWidget* DataFrame() const = 0;

    // The feature selection step around the dialog's own configuration and follow-up:
    // configure(selection dialog) restricts it, invoke(selection dialog) shows it and
    // returns its result, afterwards(result) updates the dialog's controls.
    void RunFeatureSelection(int16_t slot, const std::function<void(Dispatch&)>& configure,
                             const std::function<int16_t(Dispatch&)>& invokeSelection,
                             const std::function<void(int16_t)>& afterwards);

    // Builds the standard button row and help wiring; call from the constructor after the
    // dialog's own controls exist.
    void CreateStandardButtons();

  private slots:
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();

  private:
    // The construction started by OK works on the dialog's agent, host objects and report.
    friend class ConstructionTransaction;

    void ArrangeStandardButtons();
    void FitHeightAndPlace();

    QPushButton* cmdOK_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QPushButton* cmdHelp_ = nullptr;

    QString formName_;
    int32_t helpContextId_;

    DispatchPtr agent_;
    DispatchPtr commonData_;
    DispatchPtr featureLibrary_;
    int16_t resultCode_ = ResultCancel;
    int16_t featureCount_ = 0;
    Variant featureTable_;
    std::vector<int16_t> allowedTypes_;
    DispatchPtr selectDialog_;
    DispatchPtr reportDialog_;
    int16_t currentSlot_ = 0;
    std::shared_ptr<VariantArray> selectedFeatures_;
    int16_t method_ = 1;
    std::string measure_;
    bool touch_ = false;
    bool large_ = false;
    ScreenRes screenRes_;
    DispatchPtr colSaveRows_;
    DispatchPtr colSaveColumns_;
    bool commonDataReady_ = false;
    bool transactionRunning_ = false;
};

}  // namespace quorbel
