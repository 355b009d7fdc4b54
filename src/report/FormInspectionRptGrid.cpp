// The report dialog's side of its grid: the full refresh with its host traffic, commits, touch
// entry, the page switch, and the events of the dialog's own fields.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>

#include "forms/FormUtilities.h"
#include "forms/KeyFilter.h"
#include "forms/TypedNumber.h"
#include "report/FormInspectionRpt.h"
#include "report/ReportGraphArea.h"
#include "report/TextControlObject.h"
#include "touch/FormKeypad.h"

namespace quorbel {

// Wires the grid widget to the dialog. Leaving a cell commits it, and tapping a cell opens the
// keypad. Choosing a layout refreshes the grid, and tabbing out of the header list moves on to the
// feature-name check box.
void FormInspectionRpt::CreateGrid() {
    gridView_ = new ReportGridWidget(grid_, *this, page_[0]);
    connect(gridView_, &ReportGridWidget::cellLeft, this, [this](int k) { CommitCell(k); });
    connect(gridView_, &ReportGridWidget::cellTapped, this, [this](int k) { TouchCell(k); });
    connect(gridView_, &ReportGridWidget::layoutChosen, this, [this] { RefreshGrid(false); });
    connect(gridView_, &ReportGridWidget::tabbedOutOfHeaderList, this,
            [this] { chkFeatureName_->setFocus(Qt::TabFocusReason); });
    // Each change the model reports after a commit causes a full refresh with host traffic. A
    // commit that changes both its own row and the position row therefore refreshes twice.
    grid_.observeCommits([this](int16_t) { RefreshGrid(false); });
}

// ---- Drawing --------------------------------------------------------------------------------

void FormInspectionRpt::RefreshGrid(bool skipHost) {
    // With skipHost the rows are only redrawn from the model. Otherwise the host first receives
    // the current report format as "FM 0,…", and after the rows the graph is drawn again.
    if (!skipHost)
        send("FM 0," + ReportFormat());
    gridView_->showRows();
    if (!skipHost)
        DrawGraph();
}

void FormInspectionRpt::DrawGraph() {
    // Unlike an ordinary repaint, which swallows drawing failures, errors from the drawer
    // propagate out of RefreshGrid to its caller.
    picGraphic_->clearAndDraw();
}

// ---- Cells ----------------------------------------------------------------------------------

void FormInspectionRpt::CommitCell(int k) {
    // Once Cancel has been pressed, focus leaving a cell writes nothing to the host. Nothing is
    // committed while mlb_ is unset either.
    if (cancelPressed_ || !mlb_)
        return;
    grid_.commitCell(k, gridView_->cell(k)->text().toStdString(), *this);
}

void FormInspectionRpt::TouchCell(int k) {
    QLineEdit* cell = gridView_->cell(k);
    if (!touch_ || cell->isReadOnly())
        return;
    // The keypad is shown with the cell's prompt and the cell's current text as the starting
    // value.
    double value = MakeForm<FormKeypad>()->GetDouble(gridView_->cellPrompt(k).toStdString(),
                                                     Variant(cell->text().toStdString()));
    // The dialog may have been unloaded while the keypad was open. In that case the value is
    // neither written nor committed.
    if (!IsLoaded())
        return;
    // The value is formatted as if typed, then committed just as when the operator leaves the
    // cell.
    cell->setText(TypedNumber(value));
    CommitCell(k);
}

// The name field takes letters, so touch entry uses the on-screen keyboard like txtID; what comes
// back passes the same key rule as typed text.
void FormInspectionRpt::TouchName() {
    // Calling through a local copy keeps the owner alive for the whole call, even if owner_ is
    // reset meanwhile.
    DispatchPtr owner = owner_;
    if (!owner)
        return;
    owner->call("TouchKeyboard", chkFeatureName_->text().toStdString(),
                Variant(DispatchPtr(std::make_shared<TextControlObject>(txtFeatureName_))));
    if (!IsLoaded())
        return;
    QString filtered;
    for (QChar c : txtFeatureName_->text()) {
        // Characters at or above 128 map to 0, and keys of 8 or less are dropped, so only
        // characters that FilterNameKey passes remain.
        int16_t key = c.unicode() < 128 ? FilterNameKey(static_cast<int16_t>(c.unicode())) : 0;
        if (key > 8)
            filtered += QChar(key);
    }
    // The keyboard may return more than the field allows, so the result is cut to maxLength.
    txtFeatureName_->setText(filtered.left(txtFeatureName_->maxLength()));
}

// ---- Pages ----------------------------------------------------------------------------------

void FormInspectionRpt::ShowPage(int page) {
    // The switch runs once per pending request, because it clears pageSwitchPending_ at the end.
    // The flag starts true, so the first call runs.
    if (!pageSwitchPending_)
        return;
    QWidget* target;
    gridView_->moveTo(page_[page], page != 0);
    if (page == 0) {
        // Going back to the Format page restores the saved columns and rows, but only after
        // activation and only when the Nominals layout is in effect.
        if (activated_ && grid_.nominalsLayoutActive()) {
            grid_.restoreFormatLayout();
            gridView_->showColumnHeaders();
            RefreshGrid(false);
        }
        target = txtFeatureName_;
    } else {
        DispatchPtr fmc = fmc_;
        std::string plane = fmc ? fmc->get("ActivePlane").toString() : std::string();
        bool mmc = mlb_ && mlb_->get("MMCTolerancing").toBool();
        // Only a switch from page 0 saves the Format page's columns. Without fmc_ the plane is
        // empty, and without mlb_ MMC is off.
        grid_.enterNominalsLayout(currentPage_ == 0, plane, mmc);
        gridView_->showColumnHeaders();
        RefreshGrid(false);
        target = gridView_->cell(0);
    }
    page_[page]->show();
    target->setFocus();
    currentPage_ = page;
    // The signal blocker keeps the programmatic tab change from emitting the strip's signals.
    if (tabStrip_->currentIndex() != page) {
        QSignalBlocker block(tabStrip_);
        tabStrip_->setCurrentIndex(page);
    }
    pageSwitchPending_ = false;
}

// ---- Events ---------------------------------------------------------------------------------

bool FormInspectionRpt::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == chkFeatureName_ && type == QEvent::FocusIn)
        gridView_->advanceFocus();
    if (watched == txtFeatureName_) {
        if (type == QEvent::FocusIn) {
            // As in the cells: a click that enters the field leaves the whole name selected.
            SelectAllText(txtFeatureName_, true);
            // Whether the focus came from the mouse is remembered, so that the press which follows
            // can be swallowed and leave the whole name selected.
            mouseFocusName_ = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
        } else if (type == QEvent::FocusOut) {
            SelectAllText(txtFeatureName_, false);
        } else if (type == QEvent::MouseButtonPress && mouseFocusName_ && !touch_) {
            mouseFocusName_ = false;
            return true;
        } else if (type == QEvent::MouseButtonPress && touch_) {
            // In touch mode a press on the name opens the on-screen keyboard instead of placing
            // the cursor.
            Handle([&] { TouchName(); });
            return true;
        }
    }
    // In touch mode a press on txtID_ opens the on-screen keyboard for it. Handle reports any
    // error from that call.
    if (watched == txtID_ && type == QEvent::MouseButtonPress && touch_) {
        Handle([&] {
            DispatchPtr owner = owner_;
            if (owner)
                owner->call("TouchKeyboard", chkIDData_->text().toStdString(),
                            Variant(DispatchPtr(std::make_shared<TextControlObject>(txtID_))));
        });
        return true;
    }
    // A press on Cancel marks the cancel, so that commits from cells losing focus are skipped
    // until a release outside the button clears the mark.
    if (watched == cmdCancel_ && type == QEvent::MouseButtonPress)
        cancelPressed_ = true;
    // A press on Cancel released beside the button cancels nothing: the grid commits again.
    if (watched == cmdCancel_ && type == QEvent::MouseButtonRelease &&
        !cmdCancel_->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
        cancelPressed_ = false;
    return Form::eventFilter(watched, event);
}

}  // namespace quorbel
