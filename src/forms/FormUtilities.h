#pragma once

#include <cstdint>

class QAbstractButton;
class QLineEdit;
class QWidget;

namespace quorbel {

// Window services shared by the dialogs. Services without windows live in modUtilities.

// Gives the form and every control on it the face of the system's user-interface font,
// keeping each control's bold, italic and size; sizes below the readable minimum of the
// user's locale are raised (9 points for Chinese, Japanese and Korean, else 8). First step of
// every dialog's load handler.
void ApplySystemFont(QWidget* form);

// Moves the window to the middle of its screen.
void CenterForm(QWidget* form);

// True selects the whole text; False puts the caret at the start with nothing selected.
void SelectAllText(QLineEdit* box, bool select);

// Key-press filter of numeric text boxes: digits and Backspace pass; the locale's decimal
// separator passes when allowed and the text has none outside the selection; "-" passes when
// allowed, with the caret at the start and no other "-" outside the selection. A refused key
// beeps and keyAscii becomes 0.
void FilterNumericKey(int16_t& keyAscii, QLineEdit* box, bool allowNegative, bool allowDecimal);

// Queues a click of the button, so that its click handler runs after the current event has
// finished (also for a hidden button). Returns true when the click was queued, and true when
// there was no button.
bool PostButtonClick(QAbstractButton* button);

// Makes the window the active (foreground) window. Returns false when there is no window.
bool BringToForeground(QWidget* window);

// Shows the window and puts it at the top of the z-order without moving or resizing it.
bool PopToTop(QWidget* window);

}  // namespace quorbel
