// The report grid of FormInspectionRpt: headers, cells, scrolling, header lists, the page
// switch and the graph preview.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>

#include "forms/FitCaption.h"
#include "forms/FormUtilities.h"
#include "forms/KeyFilter.h"
#include "forms/Twips.h"
#include "forms/TypedNumber.h"
#include "report/FormInspectionRpt.h"
#include "report/ReportGraphArea.h"
#include "report/TextControlObject.h"
#include "touch/FormKeypad.h"

namespace quorbel {

namespace {

constexpr double ColumnHeaderX[] = {0, 1200, 2340, 3540, 4740, 5940};
constexpr double RowHeaderY[] = {45, 480, 900, 1320};
constexpr double CellX[] = {-15, 1170, 2355, 3540, 4725, 5910};
constexpr double CellY[] = {-15, 420, 855, 1290};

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
    static const char* const BaseFont = "quorbelBaseFont";
    if (!box->property(BaseFont).isValid())
        box->setProperty(BaseFont, box->font());
    if (box->text() == text)
        return;
    box->setText(text);
    const QFont base = box->property(BaseFont).value<QFont>();
    const int room = box->contentsRect().width() - 4;
    box->setFont(base);
    box->setProperty(ShrunkToFitProperty, false);
    if (QFontMetrics(base).horizontalAdvance(text) <= room)
        return;
    ShrinkFontToFit(
        box, [box, room] { return box->fontMetrics().horizontalAdvance(box->text()) <= room; });
    box->setCursorPosition(0);
}

}  // namespace

void FormInspectionRpt::CreateGrid() {
    QWidget* page = page_[0];
    picCols_ = AddControl<QWidget>("picCols", page);
    SetGeometryTwips(picCols_, 1290, 1800, 7530, 450);
    picRows_ = AddControl<QWidget>("picRows", page);
    SetGeometryTwips(picRows_, 30, 2250, 1215, 1785);
    picData_ = AddControl<QWidget>("picData", page);
    SetGeometryTwips(picData_, 1290, 2250, 7485, 1755);
    for (QWidget* area : {picCols_, picRows_}) area->setFocusPolicy(Qt::ClickFocus);
    for (int j = 0; j < columnHeaderCount; ++j) {
        txtColTitle_[j] = makeHeader(AddControl<QLineEdit>("txtColTitle", j, picCols_));
        SetGeometryTwips(txtColTitle_[j], ColumnHeaderX[j], 60, 1215, 375);
        txtColTitle_[j]->installEventFilter(this);
    }
    for (int r = 0; r < visibleRowCount; ++r) {
        txtRowTitle_[r] = makeHeader(AddControl<QLineEdit>("txtRowTitle", r, picRows_));
        SetGeometryTwips(txtRowTitle_[r], 30, RowHeaderY[r], 1185, 435);
        txtRowTitle_[r]->installEventFilter(this);
    }
    cboColTitle_ = AddControl<QComboBox>("cboColTitle", picCols_);
    SetGeometryTwips(cboColTitle_, 0, 60, 1185, 375);
    cboColTitle_->hide();
    cboRowTitle_ = AddControl<QComboBox>("cboRowTitle", picRows_);
    SetGeometryTwips(cboRowTitle_, 0, 0, 1215, 375);
    cboRowTitle_->hide();
    for (QComboBox* list : {cboColTitle_, cboRowTitle_}) list->installEventFilter(this);
    connect(cboRowTitle_, &QComboBox::activated, this, [this] { Handle([&] { RowChosen(); }); });
    connect(cboColTitle_, &QComboBox::activated, this, [this] { Handle([&] { ColumnChosen(); }); });

    for (int k = 0; k < gridCellCount; ++k) {
        QLineEdit* cell = AddControl<QLineEdit>("txtData", k, picData_);
        txtData_[k] = cell;
        SetGeometryTwips(cell, CellX[k % columnHeaderCount], CellY[k / columnHeaderCount], 1200,
                         450);
        cell->installEventFilter(this);
        OnKeyPress(cell, [cell](int16_t& key) {
            if (key == 33 || key == 34 || key == 38 || key == 40)
                key = 0;
            else
                FilterNumericKey(key, cell, true, true);
        });
        OnKeyDown(cell, [](int& keyCode, Qt::KeyboardModifiers) {
            if (keyCode == Qt::Key_PageUp || keyCode == Qt::Key_PageDown || keyCode == Qt::Key_Up ||
                keyCode == Qt::Key_Down)
                keyCode = 0;
        });
    }
    vsResults_ = AddControl<QScrollBar>("vsResults", picData_);
    vsResults_->setOrientation(Qt::Vertical);
    vsResults_->setPageStep(4);
    vsResults_->setRange(0, 0);
    SetGeometryTwips(vsResults_, 7110, 0, 360, 1740);
    connect(vsResults_, &QScrollBar::valueChanged, this, [this](int value) {
        Handle([&] {
            if (cancelPressed_)
                return;
            vsResults_->setFocus();
            QApplication::processEvents();  // a cell being left commits under the old position
            grid_.setScrollPosition(static_cast<int16_t>(value));
            RefreshGrid(true);
        });
    });
}

// ---- Drawing --------------------------------------------------------------------------------

void FormInspectionRpt::ShowColumnHeaders() {
    for (int j = 0; j < columnHeaderCount; ++j)
        setHeaderText(txtColTitle_[j], QString::fromStdString(grid_.columnTitle(headers_[j])));
}

void FormInspectionRpt::RefreshGrid(bool skipHost) {
    if (!skipHost)
        send("FM 0," + ReportFormat());
    auto rows = grid_.visibleRows();
    const QColor locked = QApplication::palette().color(QPalette::Midlight);
    for (int r = 0; r < visibleRowCount; ++r) {
        const GridRow& row = rows[r];
        setHeaderText(txtRowTitle_[r], QString::fromStdString(row.header));
        rowHeaderIndex_[r] = row.rowIndex;
        for (int j = 0; j < columnHeaderCount; ++j) {
            QLineEdit* cell = txtData_[r * columnHeaderCount + j];
            const GridCell& g = row.cells[j];
            const QString text = QString::fromStdString(g.text);
            if (cell->text() != text)
                cell->setText(text);
            cell->setReadOnly(!g.editable);
            // A new palette restyles the cell: only a change of colours pays for that.
            const QColor base = g.editable ? QColor(255, 255, 255) : locked;
            const QColor ink = row.red ? QColor(255, 0, 0) : QColor(0, 0, 0);
            QPalette p = cell->palette();
            if (p.color(QPalette::Base) != base || p.color(QPalette::Text) != ink) {
                p.setColor(QPalette::Base, base);
                p.setColor(QPalette::Text, ink);
                cell->setPalette(p);
            }
        }
    }
    if (!skipHost)
        DrawGraph();
}

void FormInspectionRpt::DrawGraph() {
    picGraphic_->clearAndDraw();
}

// ---- Cells ----------------------------------------------------------------------------------

void FormInspectionRpt::CommitCell(int k) {
    if (cancelPressed_ || !mlb_)
        return;
    grid_.commitCell(k, txtData_[k]->text().toStdString(), *this);
}

void FormInspectionRpt::ScrollTo(int16_t position) {
    vsResults_->setValue(std::clamp<int>(position, 0, vsResults_->maximum()));
}

void FormInspectionRpt::CellKeyUp(int k, int keyCode) {
    int row = k / columnHeaderCount;
    int16_t position = grid_.scrollPosition();
    switch (keyCode) {
        case Qt::Key_Up:
            if (row > 0) {
                txtData_[k - columnHeaderCount]->setFocus();
                return;
            }
            vsResults_->setFocus();
            if (position > 0)
                --position;
            break;
        case Qt::Key_Down:
            if (row < visibleRowCount - 1) {
                txtData_[k + columnHeaderCount]->setFocus();
                return;
            }
            vsResults_->setFocus();
            if (position < layout_.RowsSelected() - 3)
                ++position;
            break;
        case Qt::Key_PageUp:
            position = static_cast<int16_t>(std::max(0, position - 4));
            break;
        case Qt::Key_PageDown:
            position = static_cast<int16_t>(
                std::max(0, std::min<int>(position + 4, grid_.scrollMaximum())));
            break;
        default:
            return;
    }
    ScrollTo(position);
}

void FormInspectionRpt::TouchCell(int k) {
    if (!touch_ || txtData_[k]->isReadOnly())
        return;
    int r = k / columnHeaderCount;
    std::string prompt = txtRowTitle_[r]->text().toStdString() + " - " +
                         txtColTitle_[k % columnHeaderCount]->text().toStdString();
    double value =
        MakeForm<FormKeypad>()->GetDouble(prompt, Variant(txtData_[k]->text().toStdString()));
    if (!IsLoaded())
        return;
    txtData_[k]->setText(TypedNumber(value));
    CommitCell(k);
}

// The name field takes letters, so touch entry uses the on-screen keyboard like txtID; what comes
// back passes the same key rule as typed text.
void FormInspectionRpt::TouchName() {
    DispatchPtr owner = owner_;
    if (!owner)
        return;
    owner->call("TouchKeyboard", chkFeatureName_->text().toStdString(),
                Variant(DispatchPtr(std::make_shared<TextControlObject>(txtFeatureName_))));
    if (!IsLoaded())
        return;
    QString filtered;
    for (QChar c : txtFeatureName_->text()) {
        int16_t key = c.unicode() < 128 ? FilterNameKey(static_cast<int16_t>(c.unicode())) : 0;
        if (key > 8)
            filtered += QChar(key);
    }
    txtFeatureName_->setText(filtered.left(txtFeatureName_->maxLength()));
}

// ---- Header lists ---------------------------------------------------------------------------

void FormInspectionRpt::OpenRowList(int header) {
    if (headersLocked_)
        return;
    activeRowHeader_ = header;
    TwipsRect r = GeometryTwips(txtRowTitle_[header]);
    MoveTwips(cboRowTitle_, r.left - 15, r.top - 30);
    rowListFilling_ = true;
    cboRowTitle_->clear();
    for (const auto& entry : grid_.rowListEntries(rowHeaderIndex_[header]))
        cboRowTitle_->addItem(QString::fromStdString(entry));
    QString current = txtRowTitle_[header]->text();
    for (int i = 0; i < cboRowTitle_->count(); ++i)
        if (cboRowTitle_->itemText(i) + ":" == current)
            cboRowTitle_->setCurrentIndex(i);
    rowListFilling_ = false;
    cboRowTitle_->show();
    cboRowTitle_->raise();
    cboRowTitle_->setFocus();
}

void FormInspectionRpt::RowChosen() {
    if (rowListFilling_ || cancelPressed_ || activeRowHeader_ < 0)
        return;
    grid_.chooseRow(activeRowHeader_, rowHeaderIndex_[activeRowHeader_],
                    cboRowTitle_->currentText().toStdString());
    vsResults_->setRange(0, grid_.scrollMaximum());
    if (vsResults_->value() != grid_.scrollPosition())
        vsResults_->setValue(grid_.scrollPosition());
    RefreshGrid(false);
    picRows_->setFocus();
}

void FormInspectionRpt::OpenColumnList(int header) {
    if (headersLocked_)
        return;
    activeColumnHeader_ = header;
    TwipsRect r = GeometryTwips(txtColTitle_[header]);
    MoveTwips(cboColTitle_, r.left, r.top);
    cboColTitle_->clear();
    for (const auto& entry : grid_.columnListEntries(headers_[header], limitTolerancing()))
        cboColTitle_->addItem(QString::fromStdString(entry));
    int current = cboColTitle_->findText(txtColTitle_[header]->text());
    cboColTitle_->setCurrentIndex(current);
    cboColTitle_->show();
    cboColTitle_->raise();
    cboColTitle_->setFocus();
    // Selecting the header's own entry counts as a choice, with its full refresh.
    ColumnChosen();
}

void FormInspectionRpt::ColumnChosen() {
    if (cancelPressed_ || activeColumnHeader_ < 0 || cboColTitle_->currentIndex() < 0)
        return;
    grid_.chooseColumn(activeColumnHeader_, cboColTitle_->currentText().toStdString());
    ShowColumnHeaders();
    RefreshGrid(false);
}

void FormInspectionRpt::AdvanceFromFeatureName() {
    if (columnAdvance_) {
        columnAdvance_ = false;
        if (activeColumnHeader_ >= 0 && activeColumnHeader_ < columnHeaderCount - 1)
            txtColTitle_[activeColumnHeader_ + 1]->setFocus();
        else
            txtRowTitle_[0]->setFocus();
    } else if (rowAdvance_) {
        rowAdvance_ = false;
        txtData_[std::max(activeRowHeader_, 0) * columnHeaderCount]->setFocus();
    }
}

// ---- Pages ----------------------------------------------------------------------------------

void FormInspectionRpt::ShowPage(int page) {
    if (!pageSwitchPending_)
        return;
    QWidget* target;
    for (QWidget* area : {picCols_, picRows_, picData_}) {
        TwipsRect r = GeometryTwips(area);
        area->setParent(page_[page]);
        SetGeometryTwips(area, r.left, r.top, r.width, r.height);
        area->show();
    }
    if (page == 0) {
        headersLocked_ = false;
        for (auto* h : txtColTitle_) h->setCursor(Qt::UpArrowCursor);
        for (auto* h : txtRowTitle_) h->setCursor(Qt::UpArrowCursor);
        if (activated_ && grid_.nominalsLayoutActive()) {
            grid_.restoreFormatLayout();
            ShowColumnHeaders();
            RefreshGrid(false);
        }
        target = txtFeatureName_;
    } else {
        headersLocked_ = true;
        for (auto* h : txtColTitle_) h->setCursor(Qt::ArrowCursor);
        for (auto* h : txtRowTitle_) h->setCursor(Qt::ArrowCursor);
        DispatchPtr fmc = fmc_;
        std::string plane = fmc ? fmc->get("ActivePlane").toString() : std::string();
        bool mmc = mlb_ && mlb_->get("MMCTolerancing").toBool();
        grid_.enterNominalsLayout(currentPage_ == 0, plane, mmc);
        ShowColumnHeaders();
        RefreshGrid(false);
        target = txtData_[0];
    }
    page_[page]->show();
    target->setFocus();
    currentPage_ = page;
    if (tabStrip_->currentIndex() != page) {
        QSignalBlocker block(tabStrip_);
        tabStrip_->setCurrentIndex(page);
    }
    pageSwitchPending_ = false;
}

// ---- Events ---------------------------------------------------------------------------------

bool FormInspectionRpt::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    for (int k = 0; k < gridCellCount; ++k) {
        if (watched != txtData_[k])
            continue;
        if (type == QEvent::FocusIn) {
            // However the cell gets the focus, typing replaces its text. A click gives the focus
            // before its press reaches the cell, and that press would place the caret.
            SelectAllText(txtData_[k], true);
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            mouseFocusCell_ = reason == Qt::MouseFocusReason ? k : -1;
        } else if (type == QEvent::MouseButtonPress && mouseFocusCell_ == k && !touch_) {
            mouseFocusCell_ = -1;
            return true;
        } else if (type == QEvent::FocusOut &&
                   static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            Handle([&] { CommitCell(k); });
        else if (type == QEvent::KeyRelease)
            Handle([&] { CellKeyUp(k, static_cast<QKeyEvent*>(event)->key()); });
        else if (type == QEvent::MouseButtonPress && touch_) {
            Handle([&] { TouchCell(k); });
            return true;
        }
        return false;
    }
    for (int r = 0; r < visibleRowCount; ++r)
        if (watched == txtRowTitle_[r] && type == QEvent::FocusIn)
            Handle([&] { OpenRowList(r); });
    for (int j = 0; j < columnHeaderCount; ++j)
        if (watched == txtColTitle_[j] && type == QEvent::FocusIn)
            Handle([&] { OpenColumnList(j); });
    if ((watched == cboRowTitle_ || watched == cboColTitle_) && type == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        static_cast<QWidget*>(watched)->hide();
        if (!cancelPressed_)
            (watched == cboRowTitle_ ? rowAdvance_ : columnAdvance_) = true;
    }
    if (watched == cboRowTitle_ && type == QEvent::FocusIn)
        columnAdvance_ = false;
    if (watched == cboColTitle_ && type == QEvent::FocusIn)
        rowAdvance_ = false;
    if (watched == chkFeatureName_ && type == QEvent::FocusIn)
        AdvanceFromFeatureName();
    if (watched == txtFeatureName_) {
        if (type == QEvent::FocusIn) {
            // As in the cells: a click that enters the field leaves the whole name selected.
            SelectAllText(txtFeatureName_, true);
            mouseFocusName_ = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
        } else if (type == QEvent::FocusOut) {
            SelectAllText(txtFeatureName_, false);
        } else if (type == QEvent::MouseButtonPress && mouseFocusName_ && !touch_) {
            mouseFocusName_ = false;
            return true;
        } else if (type == QEvent::MouseButtonPress && touch_) {
            Handle([&] { TouchName(); });
            return true;
        }
    }
    if (watched == txtID_ && type == QEvent::MouseButtonPress && touch_) {
        Handle([&] {
            DispatchPtr owner = owner_;
            if (owner)
                owner->call("TouchKeyboard", chkIDData_->text().toStdString(),
                            Variant(DispatchPtr(std::make_shared<TextControlObject>(txtID_))));
        });
        return true;
    }
    if (watched == cmdCancel_ && type == QEvent::MouseButtonPress)
        cancelPressed_ = true;
    // A press on Cancel released beside the button cancels nothing: the grid commits again.
    if (watched == cmdCancel_ && type == QEvent::MouseButtonRelease &&
        !cmdCancel_->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
        cancelPressed_ = false;
    return Form::eventFilter(watched, event);
}

}  // namespace quorbel
