#pragma once

#include <QImage>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "automation/Dispatch.h"
#include "automation/MemberTable.h"
#include "forms/Form.h"
#include "forms/ScreenRes.h"
#include "report/ReportGridModel.h"
#include "report/ReportGridWidget.h"
#include "report/RptResults.h"
#include "report/modReportDefaults.h"
#include "report/modReportFormat.h"
#include "select/FeatureTypeCodes.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;

namespace quorbel {

class GraphArea;

// The inspection report dialog: the operator names the constructed feature, chooses what its
// report prints and enters nominals and tolerances, which the host checks live ("DT ", "FM 0,").
// The construction dialog (the owner) reaches it by name: Invoke, Terminate, Enabled, SetFocus.
// Invoke returns 1 (OK), 4 (Repeat) or 2 (Cancel or failure), the feature name and the report
// instructions ("DV ", "ID ", "RP ").
class FormInspectionRpt : public Form, private ReportGridHost, private ReportGridWidget::Owner {
    Q_OBJECT

  public:
    static constexpr int16_t ResultOK = 1;
    static constexpr int16_t ResultCancel = 2;
    static constexpr int16_t ResultRepeat = 4;
    static constexpr int32_t HelpContextId = 12000;

    FormInspectionRpt();
    ~FormInspectionRpt() override;

    static const MemberTable<FormInspectionRpt>& members();

    int16_t Invoke(int16_t iMode, DispatchPtr objNewAgent, Variant& sFeatureName, bool bTouchScreen,
                   bool bLargeFont, DispatchPtr colSaveRows, DispatchPtr colSaveColumns,
                   Variant* vRptCmd);
    // The host ended the agent while the report is open: result 2, nothing generated.
    void Terminate();
    void SetEnabledByHost(bool enabled) { setEnabled(enabled); }
    void SetFocus();

    // For tests and the gallery.
    int16_t Result() const { return result_; }
    const ReportGridModel& Grid() const { return grid_; }
    int CurrentPage() const { return currentPage_; }
    std::string ReportFormat() const;

  protected:
    DispatchPtr CreateAutomationObject() override;
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload() override;
    // The close box acts as Cancel.
    void Form_QueryUnload(bool& cancel, UnloadMode mode) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Raised when the host ended the agent while an instruction was outstanding.
    struct ReportClosed {};
    // Raised while the report is prepared when it cannot open: the message that tells the
    // operator why, and the text for its placeholder.
    struct ReportNotOpened {
        int32_t messageId;
        std::string detail;
    };
    // Runs an event handler: errors shown, a report closed meanwhile ends it silently.
    void Handle(const std::function<void()>& handler);

    // Host access for the grid.
    double value(int16_t daIndex, int16_t column) override;
    void setValue(int16_t daIndex, int16_t column, double value) override;
    void send(const std::string& instruction) override;
    int16_t status() override;
    bool limitTolerancing() override;
    // What the grid's windows ask of the dialog.
    void runHandler(const std::function<void()>& handler) override { Handle(handler); }
    bool cancelPressed() const override { return cancelPressed_; }
    bool touchEntry() const override { return touch_; }

    void CreateFormatPage();
    void CreateGrid();
    void CreateButtons();
    void LoadCaptions();
    void ArrangeLayout();
    void FitLongCaptions();
    void FitClassCaption();

    void PrepareReport(const SavedLayout& saved);
    void PrepareLayout(const SavedLayout& saved);
    void ApplyHeadings(const ReportHeadings& headings);
    void GenerateReport(Variant& sFeatureName, Variant* vRptCmd);
    void SaveLayout(Dispatch& rows, Dispatch& columns);
    bool ValidateFeatureName();
    void LeaveFocusFor(QPushButton* button);
    void Accept(int16_t result);
    void cmdCancel_Click();
    void RestoreReportData();
    ReportHeadings CurrentHeadings() const;
    ReportOptions CurrentOptions() const;

    // Grid.
    void RefreshGrid(bool skipHost);
    void DrawGraph();
    void CommitCell(int k);
    void ShowPage(int page);
    void TouchCell(int k);
    void TouchName();

    void ShowHourglass(bool on);
    void UpdateIdDependents();
    void UpdateValuesDependents();

    // Controls.
    QFrame* tabFrame_;
    QTabBar* tabStrip_;
    QWidget* page_[2];
    QCheckBox* chkFeatureName_;
    QLineEdit* txtFeatureName_;
    QCheckBox* chkSeqNum_;
    QLabel* lblSeqNum_;
    QCheckBox* chkCharClass_;
    QComboBox* cboCharClass_;
    QCheckBox* chkFeatureType_;
    QLabel* lblFeatureType_;
    QCheckBox* chkIDData_;
    QComboBox* cboIDData_;
    QLineEdit* txtID_;
    QCheckBox* chkShowValues_;
    QCheckBox* chkColHead_;
    QCheckBox* chkShowGraph_;
    GraphArea* picGraphic_;
    QLabel* lblHeading_;
    ReportGridWidget* gridView_;
    QPushButton* cmdRepeat_;
    QPushButton* cmdOK_;
    QPushButton* cmdCancel_;
    QPushButton* cmdHelp_;

    // State.
    ScreenRes screenRes_;
    DispatchPtr owner_;
    DispatchPtr fmc_;
    DispatchPtr mlb_;
    DispatchPtr context_;
    int16_t mode_ = 0;
    bool touch_ = false;
    bool large_ = false;
    int16_t result_ = ResultCancel;
    int16_t type_ = ftype::Point;
    std::string programFile_;
    std::string userKey_;
    int16_t nextSequence_ = 1;
    std::string defaultName_;
    int16_t lastSequence_ = 0;
    ReportData initial_{};
    RptResults layout_;
    ColumnHeaders headers_{-1, -1, -1, -1, -1, -1};
    ReportGridModel grid_;
    std::vector<std::string> idHistory_;
    bool cancelPressed_ = false;
    bool mouseFocusName_ = false;  // the name field got the focus from a press not yet seen
    bool activated_ = false;
    int currentPage_ = 0;
    bool pageSwitchPending_ = true;
    bool hourglass_ = false;
};

}  // namespace quorbel
