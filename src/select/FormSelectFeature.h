#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "automation/Dispatch.h"
#include "automation/MemberTable.h"
#include "automation/VariantArray.h"
#include "forms/Form.h"
#include "forms/ScreenRes.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QModelIndex;
class QToolButton;
class QTreeView;

namespace quorbel {

class FeatureListModel;

// The modal dialog in which the operator picks the input feature(s) of a construction: a
// feature the host reports (one, or in multiple selection any number from a minimum up), a
// feature the host measures on request, or a datum of the current reference frame.
//
// The construction dialog that opens it (the parent) reaches it only by member name:
// Initialize, SetDatumFeature, SetMeasure, DisableRefFrameFeatures, Invoke, Terminate, and
// "Enabled" and SetFocus while it is open. The dialog in turn reads the parent's FeatureCount,
// Feature, Agent, MLB, RefreshFeatureQuery and GetLastFeature and returns a single choice
// through the parent's SetFeature.
//
// Controls: TabStrip1 (tab 1 Named Feature, tab 2 Reference Frame Feature), the panels
// picSelectFeature(0) (lvFeatures, fraMeasure with tbMeasure and its buttons tbMeasure(1) to
// tbMeasure(11)) and picSelectFeature(1) (fraRefFramePoint, fraRefFrameAxis,
// fraRefFramePlane with optRefFrame(0) to optRefFrame(6)), lblFeatSel, lblFeatSelCount,
// cmdOK, cmdCancel, cmdHelp and the hidden cmdResize.
//
// lvFeatures is a tree view over a FeatureListModel: each entry keeps its icon key as its tag
// (Qt::UserRole of column 0): "G<code>", or in multiple selection "S<code>" for a chosen entry,
// or "FNULL" for a type the list does not know.
class FormSelectFeature : public Form {
    Q_OBJECT

  public:
    static constexpr int16_t ResultOK = 1;
    static constexpr int16_t ResultCancel = 2;
    static constexpr int32_t HelpContextId = 7009;
    // Tab keys, whatever position a tab has after the other was removed.
    static constexpr int NamedFeatureTab = 1;
    static constexpr int RefFrameFeatureTab = 2;
    static constexpr int MeasureButtonCount = 11;
    static constexpr int RefFrameChoiceCount = 7;

    FormSelectFeature();

    // The members the construction dialog calls by name (through FormAdaptor).
    static const MemberTable<FormSelectFeature>& members();

    // Sizes for the screen and the enlarged mode of the construction dialog.
    void Initialize(bool bLarge);
    // Enables or disables reference-frame choice 0 to 6.
    void SetDatumFeature(int16_t iIndex, bool bValue);
    // Enables or disables measure button 1 to 11.
    void SetMeasure(int16_t iIndex, bool bValue);
    // Removes the Reference Frame Feature tab; nothing happens when it is gone already.
    void DisableRefFrameFeatures();
    // Shows the dialog modally and returns 1 after OK, 2 otherwise. Without vMultiSelect
    // (Missing) the operator picks one feature and the parent's SetFeature receives it; with it,
    // at least vMultiSelect features, written into vFeatures (a feature table, by reference) on
    // OK. Names in a given vFeatures start out chosen (single selection: selected).
    int16_t Invoke(int16_t iMode, DispatchPtr dlgParent, const std::string& sMeasure,
                   const Variant& vMultiSelect, Variant* vFeatures);
    // Drops the parent and unloads the dialog with result 2, which ends a running Invoke.
    void Terminate();
    void CloseAsCancel() override { Terminate(); }
    // The parent's PostDisable and PostEnable while the dialog is open.
    void SetEnabledByHost(bool enabled) { setEnabled(enabled); }
    // The parent's ShowSelf while the dialog is open.
    void SetFocus();

    int16_t Result() const { return result_; }
    int16_t SelectedCount() const { return selectedCount_; }
    bool MultipleSelection() const { return multiSelect_; }

  protected:
    DispatchPtr CreateAutomationObject() override;
    void Form_Load() override;
    void Form_QueryUnload(bool& cancel, UnloadMode mode) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private slots:
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();
    void cmdResize_Click();
    void TabStrip1_Click();
    void tbMeasure_ButtonClick(int index);
    void lvFeatures_ItemClick(const QModelIndex& item);
    void lvFeatures_DblClick();

  private:
    void CreateNamedFeaturePanel(QWidget* panel);
    void CreateRefFramePanel(QWidget* panel);
    void LoadCaptions();
    void ArrangeButtons();
    void FitLongCaptions();
    void ShowPanel(int tabKey);
    int CurrentTabKey() const;
    int TabIndexOfKey(int tabKey) const;

    void FillFeatureList(const std::shared_ptr<VariantArray>& givenTable);
    int SelectedRow() const;
    void UpdateSelectedCount();
    void ShowCount(int16_t count);
    void ChooseFirstEnabledRefFrame();
    void optRefFrame_Click(int index);
    void MeasureFeature(const std::string& key);
    void AddNewFeaturesOnTop(Dispatch& parent);
    void ReturnChosenFeatures(Variant& features) const;

    QTabWidget* TabStrip1_;
    QWidget* panel_[2];
    QTreeView* lvFeatures_;
    FeatureListModel* features_;
    QGroupBox* fraMeasure_;
    QGroupBox* fraRefFrame_[3];
    QWidget* tbMeasure_;
    QToolButton* measureButton_[MeasureButtonCount + 1] = {};
    QRadioButton* optRefFrame_[RefFrameChoiceCount];
    QLabel* lblFeatSel_;
    QLabel* lblFeatSelCount_;
    QPushButton* cmdOK_;
    QPushButton* cmdCancel_;
    QPushButton* cmdHelp_;
    QPushButton* cmdResize_;

    DispatchPtr parent_;
    std::string measure_;
    bool multiSelect_ = false;
    int16_t minimumCount_ = 1;
    int16_t selectedCount_ = 0;
    int16_t result_ = ResultCancel;
    std::string chosenName_;
    int16_t chosenType_ = 0;
    std::shared_ptr<VariantArray> chosenFeatures_;
    std::vector<std::string> typeNames_;
    ScreenRes screenRes_;
};

}  // namespace quorbel
