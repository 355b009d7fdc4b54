/*
 * Helpers for scripted input: a click point on the indicator of a check or option button, and
 * focusing that activates the window first.
 */
#include "forms/OperatorInput.h"

#include <QCheckBox>
#include <QRadioButton>
#include <algorithm>

namespace quorbel {

QPoint ClickPoint(const QWidget* control) {
    if (qobject_cast<const QCheckBox*>(control) || qobject_cast<const QRadioButton*>(control))
        return {std::min(8, control->width() / 2), control->height() / 2};
    return control->rect().center();
}

void FocusControl(QWidget* control) {
    if (!control->hasFocus()) {
        control->window()->activateWindow();
        control->setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace quorbel
