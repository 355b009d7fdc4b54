#pragma once

#include <QPoint>

class QWidget;

namespace quorbel {

// How a scripted operator (tests, scenarios) reaches a control the way a person would.

// Where to click: on the box of a check or option button, else the middle of the control.
QPoint ClickPoint(const QWidget* control);

// Gives the control the keyboard focus, activating its window first.
void FocusControl(QWidget* control);

}  // namespace quorbel
