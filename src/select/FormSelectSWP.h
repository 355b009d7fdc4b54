#pragma once

#include <cstdint>
#include <string>

#include "automation/Dispatch.h"
#include "automation/MemberTable.h"
#include "forms/Form.h"
#include "forms/ScreenRes.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace quorbel {

// The small modal dialog in which the operator picks the signed working plane axis ("+X",
// "-X", "+Y", "-Y", "+Z", "-Z"): of the two intersection points of two arcs (or of a line and
// an arc) the host uses the one furthest in that direction.
//
// Controls: lblInstruct, fraMain holding picWorkingPlane (a picture of the axes) and the six
// options optAxis(0) to optAxis(5) placed along it, cmdOK (default), cmdCancel (Escape), cmdHelp.
// The option captions are the fixed axis texts and the result.
//
// The caller creates one dialog per request. Invoke is also reachable by name, with sSWP passed
// by reference.
class FormSelectSWP : public Form {
    Q_OBJECT

  public:
    static constexpr int16_t ResultClosed = 0;
    static constexpr int16_t ResultOK = 1;
    static constexpr int16_t ResultCancel = 2;
    static constexpr int32_t HelpContextId = 7010;
    static constexpr int AxisCount = 6;

    FormSelectSWP();

    // The members the point dialog calls by name (through FormAdaptor).
    static const MemberTable<FormSelectSWP>& members();

    // Shows the dialog with sSWP preselected (when it names an axis; else "+X") and returns 1
    // after OK with the chosen axis in sSWP, 2 after Cancel and 0 after the close box, both with
    // sSWP as it came in. bLargeFont, not bTouchScreen, gives the enlarged sizes.
    int16_t Invoke(std::string& sSWP, bool bTouchScreen, bool bLargeFont);

    const std::string& ChosenAxis() const { return chosenAxis_; }
    int16_t DialogResult() const { return result_; }

    // As Cancel: result 2, the axis as it came in.
    void CloseAsCancel() override { cmdCancel_Click(); }

  protected:
    DispatchPtr CreateAutomationObject() override;
    void Form_Load() override;

  private slots:
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();

  private:
    void ArrangeButtons();
    void LoadCaptions();
    void FitLongTexts();

    QLabel* lblInstruct_;
    QGroupBox* fraMain_;
    QLabel* picWorkingPlane_;
    QRadioButton* optAxis_[AxisCount];
    QPushButton* cmdOK_;
    QPushButton* cmdCancel_;
    QPushButton* cmdHelp_;

    std::string chosenAxis_;
    int16_t result_ = ResultClosed;
    bool touchScreen_ = false;
    bool largeFont_ = false;
    ScreenRes screenRes_;
};

}  // namespace quorbel
