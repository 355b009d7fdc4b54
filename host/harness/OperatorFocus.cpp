/*
 * Moves the keyboard focus onto a control of a dialog the way an operator would, by Tab presses or
 * a mouse click, driven through QTest.
 */
#include "OperatorFocus.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "forms/OperatorInput.h"

namespace quorbel {

namespace {

// More Tab presses than any dialog has controls.
constexpr int MostTabPresses = 200;

bool holdsFocus(const QWidget* control) {
    const QWidget* focus = QApplication::focusWidget();
    // A composite control counts as focused when the focus is on one of its children.
    return control->hasFocus() || (focus && control->isAncestorOf(focus));
}

}  // namespace

bool FocusAsAnOperator(QWidget* dialog, QWidget* control, FocusBy how) {
    if (holdsFocus(control))
        return true;
    if (how == FocusBy::Tab) {
        for (int i = 0; i < MostTabPresses && !holdsFocus(control) && dialog->isVisible(); ++i) {
            QWidget* focus = QApplication::focusWidget();
            // Tab goes to the focused widget when it belongs to the dialog, otherwise to the
            // dialog itself; the loop also stops when a key press hides the dialog.
            QTest::keyClick(focus && dialog->isAncestorOf(focus) ? focus : dialog, Qt::Key_Tab);
        }
    } else {
        QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, ClickPoint(control));
    }
    return holdsFocus(control);
}

}  // namespace quorbel
