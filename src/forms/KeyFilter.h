#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

namespace quorbel {

// Key handlers of a control, run before the control sees the key.
//
// Enter goes to the dialog's default button and Escape to its cancel button, as on the platform
// the dialogs come from: in a dialog that has such a button, the handlers never see that key.
//
// KeyPress sees characters: printable ones by their code, Backspace as 8, Enter as 13, Escape
// as 27. The handler may set keyAscii to 0 to swallow the key, or to another code to type that
// character instead.
using KeyPressHandler = std::function<void(int16_t& keyAscii)>;

// KeyDown sees every key by its Qt key code with the modifiers held; setting keyCode to 0
// swallows the key.
using KeyDownHandler = std::function<void(int& keyCode, Qt::KeyboardModifiers shift)>;

// Installs a handler on the control; it lives as long as the control.
void OnKeyPress(QWidget* control, KeyPressHandler handler);
void OnKeyDown(QWidget* control, KeyDownHandler handler);

}  // namespace quorbel
