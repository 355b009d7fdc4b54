#pragma once

class QWidget;

namespace quorbel {

// How an operator moves the focus to a control before typing into it.
enum class FocusBy { Click, Tab };

// Gives `control` of `dialog` the focus as a person does: a mouse click on it, or Tab (from
// the focused control of the dialog) until it has it. Returns whether it has the focus then;
// a control outside the tab order fails instead of the focus cycling for ever.
bool FocusAsAnOperator(QWidget* dialog, QWidget* control, FocusBy how);

}  // namespace quorbel
