#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

#include "report/ReportGridModel.h"

class QComboBox;
class QEvent;
class QLineEdit;
class QScrollBar;

namespace quorbel {

// The report grid's windows: the column and row headers with their lists, the 24 cells and the
// scroll bar, in one widget that moves between the dialog's two pages. It shows what its model
// holds and reports the operator's acts: a cell left (commit), a cell tapped (touch entry), a
// header choice (the dialog refreshes in full, host included).
class ReportGridWidget : public QWidget {
    Q_OBJECT

  public:
    // What the grid asks of the dialog around it.
    class Owner {
      public:
        virtual ~Owner() = default;
        // Runs one of the grid's event handlers as the dialog runs its own (errors shown).
        virtual void runHandler(const std::function<void()>& handler) = 0;
        // Once the mouse went down on Cancel, nothing commits, scrolls or is chosen.
        virtual bool cancelPressed() const = 0;
        virtual bool touchEntry() const = 0;
        virtual bool limitTolerancing() = 0;
    };

    ReportGridWidget(ReportGridModel& model, Owner& owner, QWidget* page);

    // Draws the headers and the visible rows from the model; nothing reaches the host.
    void showColumnHeaders();
    void showRows();
    void updateScrollRange();
    // Moves the grid into a page; the Nominals page locks the headers.
    void moveTo(QWidget* page, bool headersLocked);
    // chkFeatureName got the focus: an armed advance moves on from the header list just left.
    void advanceFocus();

    QLineEdit* cell(int k) const { return cells_[k]; }
    // "row header - column header", the keypad's prompt for a cell.
    QString cellPrompt(int k) const;

  signals:
    void cellLeft(int k);
    void cellTapped(int k);
    void layoutChosen();
    // Tab in a header list: the feature-name box comes next, whose focus runs the header advance.
    void tabbedOutOfHeaderList();

  private:
    void createHeaders();
    void createCells();
    void createScrollBar();
    void run(const std::function<void()>& handler) { owner_.runHandler(handler); }

    bool cellEvent(int k, QEvent* event);
    bool headerListEvent(QComboBox* list, QEvent* event);
    void cellKeyUp(int k, int keyCode);
    void scrollTo(int16_t position);
    void openRowList(int header);
    void openColumnList(int header);
    void rowChosen();
    void columnChosen();

    ReportGridModel& model_;
    Owner& owner_;
    QWidget* picCols_;
    QWidget* picRows_;
    QWidget* picData_;
    std::array<QLineEdit*, columnHeaderCount> colTitles_;
    std::array<QLineEdit*, visibleRowCount> rowTitles_;
    std::array<QLineEdit*, gridCellCount> cells_;
    QComboBox* cboColTitle_;
    QComboBox* cboRowTitle_;
    QScrollBar* vsResults_;

    // The row index each row header carries (-1 for none).
    std::array<int16_t, visibleRowCount> rowHeaderIndex_{-1, -1, -1, -1};
    // The cell that the mouse button being pressed has just given the focus; -1 for none.
    int mouseFocusCell_ = -1;
    bool headersLocked_ = false;
    int activeColumnHeader_ = -1;
    int activeRowHeader_ = -1;
    bool columnAdvance_ = false;
    bool rowAdvance_ = false;
    bool rowListFilling_ = false;
};

}  // namespace quorbel
