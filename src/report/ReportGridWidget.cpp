/*
 * Builds the report grid's Qt controls and places them in twips: read-only header boxes, two
 * shared drop-down lists that open over a header when it gets the focus, a block of cells (four
 * visible rows of header columns) and a vertical scroll bar. Each control's events reach a member
 * handler through an event filter, and each handler runs inside the owner's runHandler. Drawing
 * only reads the model. A header choice goes to the model's chooseRow or chooseColumn, and the
 * grid then redraws and emits layoutChosen. A cell does not commit itself: losing the focus emits
 * cellLeft. Scrolling lets a pending commit run before the model's position changes.
 */
#include "report/ReportGridWidget.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <algorithm>

#include "forms/Controls.h"
#include "forms/FitCaption.h"
#include "forms/FormUtilities.h"
#include "forms/KeyFilter.h"
#include "forms/Twips.h"

namespace quorbel {

namespace {

// The grid's place in its page, and its areas' places in the grid (twips).
constexpr double GridLeft = 30, GridTop = 1800, GridWidth = 8790, GridHeight = 2235;
constexpr double ColsLeft = 1260, ColsTop = 0, RowsLeft = 0, DataTop = 450;
// One x position per column header index j inside picCols_; the six entries bound how many header
// columns can be placed.
constexpr double ColumnHeaderX[] = {0, 1200, 2340, 3540, 4740, 5940};
constexpr double RowHeaderY[] = {45, 480, 900, 1320};
// Cell k takes its x from k % columnHeaderCount and its y from k / columnHeaderCount; with six
// columns, k = 7 lands at CellX[1], CellY[1].
constexpr double CellX[] = {-15, 1170, 2355, 3540, 4725, 5910};
constexpr double CellY[] = {-15, 420, 855, 1290};

// The control is parented to the container, so Qt deletes it with that container; the object name
// is the only other setup.
template <typename T>
T* addControl(const QString& name, QWidget* container) {
    auto* control = new T(container);
    control->setObjectName(name);
    return control;
}

// Hands one control's events to a handler that knows which control it watches.
class EventHook : public QObject {
  public:
    // Parented to the control it watches, so the hook is deleted with that control; the handler's
    // return value decides whether the event is swallowed (true) or delivered.
    EventHook(QWidget* control, std::function<bool(QEvent*)> hook)
        : QObject(control), hook_(std::move(hook)) {
        control->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override { return hook_(event); }

  private:
    std::function<bool(QEvent*)> hook_;
};

bool isFocusIn(const QEvent* event) {
    return event->type() == QEvent::FocusIn;
}

// A loss of focus to a popup (a list's drop-down) leaves the control in use.
bool isFocusLost(const QEvent* event) {
    return event->type() == QEvent::FocusOut &&
           static_cast<const QFocusEvent*>(event)->reason() != Qt::PopupFocusReason;
}

// A header is a frameless, read-only box filled with the button colour, so it reads as a label and
// cannot be typed into.
QLineEdit* makeHeader(QLineEdit* box) {
    box->setReadOnly(true);
    box->setFrame(false);
    box->setAutoFillBackground(true);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    box->setPalette(p);
    return box;
}

// Shows a header's text whole: a text too wide for its box is drawn in a smaller font; the
// box's own font (as loading scaled it) comes back for a text that fits.
void setHeaderText(QLineEdit* box, const QString& text) {
    // The box's unshrunk font is stored as a property on the first call, so each later text is
    // measured from that font and not from a font already shrunk for an earlier text.
    static const char* const BaseFont = "quorbelBaseFont";
    if (!box->property(BaseFont).isValid())
        box->setProperty(BaseFont, box->font());
    // An unchanged text returns before any font work, keeping whatever size it was already given.
    if (box->text() == text)
        return;
    box->setText(text);
    const QFont base = box->property(BaseFont).value<QFont>();
    const int room = box->contentsRect().width() - 4;
    box->setFont(base);
    // The shrunk flag is cleared here, so a text that fits the base font leaves it false.
    box->setProperty(ShrunkToFitProperty, false);
    if (QFontMetrics(base).horizontalAdvance(text) <= room)
        return;
    // The predicate measures with the box's current font, so shrinking stops at the first size
    // where the whole text fits in room.
    ShrinkFontToFit(
        box, [box, room] { return box->fontMetrics().horizontalAdvance(box->text()) <= room; });
    // Puts the caret at the start, so a text that is still cut off shows its beginning.
    box->setCursorPosition(0);
}

// setText is skipped for an unchanged text, so redrawing does not disturb the caret or the
// selection in a cell being edited.
void showCell(QLineEdit* cell, const GridCell& g, bool red, const QColor& locked) {
    const QString text = QString::fromStdString(g.text);
    if (cell->text() != text)
        cell->setText(text);
    cell->setReadOnly(!g.editable);
    // A new palette restyles the cell: only a change of colours pays for that.
    const QColor base = g.editable ? QColor(255, 255, 255) : locked;
    const QColor ink = red ? QColor(255, 0, 0) : QColor(0, 0, 0);
    QPalette p = cell->palette();
    if (p.color(QPalette::Base) != base || p.color(QPalette::Text) != ink) {
        p.setColor(QPalette::Base, base);
        p.setColor(QPalette::Text, ink);
        cell->setPalette(p);
    }
}

}  // namespace

// The build order is the focus order: headers and lists, then cells, then the scroll bar.
ReportGridWidget::ReportGridWidget(ReportGridModel& model, Owner& owner, QWidget* page)
    : QWidget(page), model_(model), owner_(owner) {
    setObjectName("reportGrid");
    SetGeometryTwips(this, GridLeft, GridTop, GridWidth, GridHeight);
    createHeaders();
    createCells();
    createScrollBar();
}

void ReportGridWidget::createHeaders() {
    // Created in the focus order of the grid: column headers, row headers, lists.
    picCols_ = addControl<QWidget>("picCols", this);
    SetGeometryTwips(picCols_, ColsLeft, ColsTop, 7530, 450);
    for (int j = 0; j < columnHeaderCount; ++j) {
        colTitles_[j] = makeHeader(addControl<QLineEdit>(ControlName("txtColTitle", j), picCols_));
        SetGeometryTwips(colTitles_[j], ColumnHeaderX[j], 60, 1215, 375);
        // The list opens on FocusIn, and the hook returns false so the header still receives its
        // focus event.
        new EventHook(colTitles_[j], [this, j](QEvent* event) {
            if (isFocusIn(event))
                run([&] { openColumnList(j); });
            return false;
        });
    }
    picRows_ = addControl<QWidget>("picRows", this);
    SetGeometryTwips(picRows_, RowsLeft, DataTop, 1215, 1785);
    // With ClickFocus, Tab passes over the two header areas; rowChosen's explicit setFocus on
    // picRows_ still reaches it.
    for (QWidget* area : {picCols_, picRows_}) area->setFocusPolicy(Qt::ClickFocus);
    for (int r = 0; r < visibleRowCount; ++r) {
        rowTitles_[r] = makeHeader(addControl<QLineEdit>(ControlName("txtRowTitle", r), picRows_));
        SetGeometryTwips(rowTitles_[r], 30, RowHeaderY[r], 1185, 435);
        new EventHook(rowTitles_[r], [this, r](QEvent* event) {
            if (isFocusIn(event))
                run([&] { openRowList(r); });
            return false;
        });
    }
    // One list serves all column headers and one serves all row headers; each is moved over the
    // header being edited when it opens.
    cboColTitle_ = addControl<QComboBox>("cboColTitle", picCols_);
    SetGeometryTwips(cboColTitle_, 0, 60, 1185, 375);
    cboRowTitle_ = addControl<QComboBox>("cboRowTitle", picRows_);
    SetGeometryTwips(cboRowTitle_, 0, 0, 1215, 375);
    for (QComboBox* list : {cboColTitle_, cboRowTitle_}) {
        list->hide();
        new EventHook(list, [this, list](QEvent* event) { return headerListEvent(list, event); });
    }
    // activated fires only on the operator's choice, so filling or presetting a list does not run
    // rowChosen or columnChosen.
    connect(cboRowTitle_, &QComboBox::activated, this, [this] { run([&] { rowChosen(); }); });
    connect(cboColTitle_, &QComboBox::activated, this, [this] { run([&] { columnChosen(); }); });
}

void ReportGridWidget::createCells() {
    picData_ = addControl<QWidget>("picData", this);
    SetGeometryTwips(picData_, ColsLeft, DataTop, 7485, 1755);
    for (int k = 0; k < gridCellCount; ++k) {
        QLineEdit* cell = addControl<QLineEdit>(ControlName("txtData", k), picData_);
        cells_[k] = cell;
        SetGeometryTwips(cell, CellX[k % columnHeaderCount], CellY[k / columnHeaderCount], 1200,
                         450);
        new EventHook(cell, [this, k](QEvent* event) { return cellEvent(k, event); });
        // Apart from the four key codes cleared here, keys go through FilterNumericKey.
        OnKeyPress(cell, [cell](int16_t& key) {
            if (key == 33 || key == 34 || key == 38 || key == 40)
                key = 0;
            else
                FilterNumericKey(key, cell, true, true);
        });
        // These navigation keys are cleared on key down so the line edit ignores them; cellKeyUp
        // acts on their release.
        OnKeyDown(cell, [](int& keyCode, Qt::KeyboardModifiers) {
            if (keyCode == Qt::Key_PageUp || keyCode == Qt::Key_PageDown || keyCode == Qt::Key_Up ||
                keyCode == Qt::Key_Down)
                keyCode = 0;
        });
    }
}

void ReportGridWidget::createScrollBar() {
    vsResults_ = addControl<QScrollBar>("vsResults", picData_);
    vsResults_->setOrientation(Qt::Vertical);
    // A page of four matches the four visible rows; the range stays 0 to 0 until updateScrollRange
    // reads the model's maximum.
    vsResults_->setPageStep(4);
    vsResults_->setRange(0, 0);
    SetGeometryTwips(vsResults_, 7110, 0, 360, 1740);
    connect(vsResults_, &QScrollBar::valueChanged, this, [this](int value) {
        run([&] {
            // After Cancel was pressed, a change in the bar moves neither the model nor the view.
            if (owner_.cancelPressed())
                return;
            // Taking the focus here makes an edited cell lose it and emit cellLeft before the rows
            // shift.
            vsResults_->setFocus();
            QApplication::processEvents();  // a cell being left commits under the old position
            model_.setScrollPosition(static_cast<int16_t>(value));
            showRows();
        });
    });
}

// ---- Drawing --------------------------------------------------------------------------------

void ReportGridWidget::showColumnHeaders() {
    // headers()[j] is the column index that header j shows; columnTitle turns that index into the
    // header's text.
    for (int j = 0; j < columnHeaderCount; ++j)
        setHeaderText(colTitles_[j],
                      QString::fromStdString(model_.columnTitle(model_.headers()[j])));
}

void ReportGridWidget::showRows() {
    const auto rows = model_.visibleRows();
    const QColor locked = QApplication::palette().color(QPalette::Midlight);
    for (int r = 0; r < visibleRowCount; ++r) {
        const GridRow& row = rows[r];
        setHeaderText(rowTitles_[r], QString::fromStdString(row.header));
        // Each header's row index is kept for openRowList and rowChosen, which pass it to the
        // model.
        rowHeaderIndex_[r] = row.rowIndex;
        for (int j = 0; j < columnHeaderCount; ++j)
            showCell(cells_[r * columnHeaderCount + j], row.cells[j], row.red, locked);
    }
}

void ReportGridWidget::updateScrollRange() {
    // The maximum is 0, or RowsSelected - 3 when more than two rows are selected.
    vsResults_->setRange(0, model_.scrollMaximum());
}

void ReportGridWidget::moveTo(QWidget* page, bool headersLocked) {
    TwipsRect r = GeometryTwips(this);
    // setParent hides the widget, so the geometry read beforehand is restored and show() follows.
    setParent(page);
    SetGeometryTwips(this, r.left, r.top, r.width, r.height);
    show();
    headersLocked_ = headersLocked;
    // Headers that can open a list show the up-arrow cursor; locked headers show the plain arrow.
    const Qt::CursorShape shape = headersLocked ? Qt::ArrowCursor : Qt::UpArrowCursor;
    for (auto* h : colTitles_) h->setCursor(shape);
    for (auto* h : rowTitles_) h->setCursor(shape);
}

QString ReportGridWidget::cellPrompt(int k) const {
    // Cell k takes its row header from k / columnHeaderCount and its column header from k %
    // columnHeaderCount.
    return rowTitles_[k / columnHeaderCount]->text() + " - " +
           colTitles_[k % columnHeaderCount]->text();
}

// ---- Cells ----------------------------------------------------------------------------------

bool ReportGridWidget::cellEvent(int k, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool touch = owner_.touchEntry();
    if (type == QEvent::FocusIn) {
        // However the cell gets the focus, typing replaces its text. A click gives the focus
        // before its press reaches the cell, and that press would place the caret.
        SelectAllText(cells_[k], true);
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // k is kept only for focus that came from the mouse, so the press that follows is
        // swallowed and the select-all survives.
        mouseFocusCell_ = reason == Qt::MouseFocusReason ? k : -1;
    } else if (type == QEvent::MouseButtonPress && mouseFocusCell_ == k && !touch) {
        mouseFocusCell_ = -1;
        return true;
    } else if (isFocusLost(event)) {
        // Any loss of focus except to a popup emits cellLeft, the grid's commit request.
        run([&] { emit cellLeft(k); });
    } else if (type == QEvent::KeyRelease) {
        run([&] { cellKeyUp(k, static_cast<QKeyEvent*>(event)->key()); });
    } else if (type == QEvent::MouseButtonPress && touch) {
        // Under touch entry every press is swallowed and reported as a tap, including the press
        // that gave the focus.
        run([&] { emit cellTapped(k); });
        return true;
    }
    return false;
}

void ReportGridWidget::scrollTo(int16_t position) {
    // setValue emits valueChanged only when the value changes; that handler then updates the model
    // and redraws.
    vsResults_->setValue(std::clamp<int>(position, 0, vsResults_->maximum()));
}

// Up and Down move between visible rows and scroll by one only at the top or bottom edge. Page Up
// and Page Down move by four: from position 2, Page Up gives 0; from 5 with a maximum of 7, Page
// Down gives 7. Other keys do nothing.
void ReportGridWidget::cellKeyUp(int k, int keyCode) {
    int row = k / columnHeaderCount;
    int16_t position = model_.scrollPosition();
    switch (keyCode) {
        case Qt::Key_Up:
            if (row > 0) {
                cells_[k - columnHeaderCount]->setFocus();
                return;
            }
            // Moving the focus to the bar before scrolling makes the cell being left commit under
            // the old position.
            vsResults_->setFocus();
            if (position > 0)
                --position;
            break;
        case Qt::Key_Down:
            if (row < visibleRowCount - 1) {
                cells_[k + columnHeaderCount]->setFocus();
                return;
            }
            vsResults_->setFocus();
            if (position < model_.rowsSelected() - 3)
                ++position;
            break;
        case Qt::Key_PageUp:
            position = static_cast<int16_t>(std::max(0, position - 4));
            break;
        case Qt::Key_PageDown:
            position = static_cast<int16_t>(
                std::max(0, std::min<int>(position + 4, model_.scrollMaximum())));
            break;
        default:
            return;
    }
    scrollTo(position);
}

// ---- Header lists ---------------------------------------------------------------------------

bool ReportGridWidget::headerListEvent(QComboBox* list, QEvent* event) {
    const bool rows = list == cboRowTitle_;
    // Along the widgets' own tab order Tab would go to the cells and leave the advance armed,
    // which then turned every later Tab into the name box away from it.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        // The Tab is swallowed, so the list's own tab order is not followed.
        emit tabbedOutOfHeaderList();
        return true;
    }
    // Losing the focus hides the list and, unless Cancel was pressed, arms the advance for that
    // list's kind. advanceFocus uses it when the feature-name box gets the focus.
    if (isFocusLost(event)) {
        list->hide();
        if (!owner_.cancelPressed())
            (rows ? rowAdvance_ : columnAdvance_) = true;
    }
    if (isFocusIn(event))
        (rows ? columnAdvance_ : rowAdvance_) = false;
    return false;
}

void ReportGridWidget::openRowList(int header) {
    // Headers locked on the Nominals page open no list.
    if (headersLocked_)
        return;
    activeRowHeader_ = header;
    TwipsRect r = GeometryTwips(rowTitles_[header]);
    MoveTwips(cboRowTitle_, r.left - 15, r.top - 30);
    // rowChosen ignores any call while this flag is set during filling.
    rowListFilling_ = true;
    cboRowTitle_->clear();
    for (const auto& entry : model_.rowListEntries(rowHeaderIndex_[header]))
        cboRowTitle_->addItem(QString::fromStdString(entry));
    QString current = rowTitles_[header]->text();
    // Row headers carry a trailing ":", so entry "X" matches header "X:". If no entry matches, the
    // first entry added stays current.
    for (int i = 0; i < cboRowTitle_->count(); ++i)
        if (cboRowTitle_->itemText(i) + ":" == current)
            cboRowTitle_->setCurrentIndex(i);
    rowListFilling_ = false;
    cboRowTitle_->show();
    cboRowTitle_->raise();
    cboRowTitle_->setFocus();
}

void ReportGridWidget::rowChosen() {
    if (rowListFilling_ || owner_.cancelPressed() || activeRowHeader_ < 0)
        return;
    // The model receives the header's previous row index with the chosen entry and may move the
    // scroll position.
    model_.chooseRow(activeRowHeader_, rowHeaderIndex_[activeRowHeader_],
                     cboRowTitle_->currentText().toStdString());
    // The range is updated before the value, so a new position is not clamped to the old maximum.
    updateScrollRange();
    if (vsResults_->value() != model_.scrollPosition())
        vsResults_->setValue(model_.scrollPosition());
    emit layoutChosen();
    // Moving the focus away from the list hides it through its hook and arms the row advance.
    picRows_->setFocus();
}

void ReportGridWidget::openColumnList(int header) {
    if (headersLocked_)
        return;
    activeColumnHeader_ = header;
    TwipsRect r = GeometryTwips(colTitles_[header]);
    MoveTwips(cboColTitle_, r.left, r.top);
    cboColTitle_->clear();
    const bool limit = owner_.limitTolerancing();
    for (const auto& entry : model_.columnListEntries(model_.headers()[header], limit))
        cboColTitle_->addItem(QString::fromStdString(entry));
    // findText needs an exact match; with none the index is -1, and columnChosen then returns
    // without a choice.
    int current = cboColTitle_->findText(colTitles_[header]->text());
    cboColTitle_->setCurrentIndex(current);
    cboColTitle_->show();
    cboColTitle_->raise();
    cboColTitle_->setFocus();
    // Selecting the header's own entry counts as a choice, with its full refresh.
    columnChosen();
}

void ReportGridWidget::columnChosen() {
    if (owner_.cancelPressed() || activeColumnHeader_ < 0 || cboColTitle_->currentIndex() < 0)
        return;
    model_.chooseColumn(activeColumnHeader_, cboColTitle_->currentText().toStdString());
    showColumnHeaders();
    emit layoutChosen();
}

void ReportGridWidget::advanceFocus() {
    // A column advance opens the next column header's list; after the last column header it moves
    // to the first row header.
    if (columnAdvance_) {
        columnAdvance_ = false;
        if (activeColumnHeader_ >= 0 && activeColumnHeader_ < columnHeaderCount - 1)
            colTitles_[activeColumnHeader_ + 1]->setFocus();
        else
            rowTitles_[0]->setFocus();
    } else if (rowAdvance_) {
        rowAdvance_ = false;
        // A row advance focuses the first cell of the row whose header was chosen; with no active
        // row header it uses row 0.
        cells_[std::max(activeRowHeader_, 0) * columnHeaderCount]->setFocus();
    }
}

}  // namespace quorbel
