#include "forms/KeyFilter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>

#include "forms/Form.h"

namespace quorbel {

namespace {

// Set while a KeyPress handler's replacement character is typed: that key was seen already.
bool replayingKey = false;

// The character code of a key event as a KeyPress handler sees it, or -1 when the key types no
// character.
int keyAsciiOf(const QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return -1;
        default:
            break;
    }
    const QString text = event->text();
    if (text.isEmpty() || text.at(0) == QChar(0x7f))
        return -1;
    return text.at(0).unicode();
}

bool hasVisibleDefaultButton(const QWidget* window) {
    for (const QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->isDefault() && button->isVisible())
            return true;
    }
    return false;
}

// Enter and Escape belong to the dialog when it has a default or cancel button: they press that
// button and never reach the control's handlers, which would otherwise swallow them (a numeric
// filter refuses both). Only the keys the dialog itself acts on are taken.
bool dialogTakesKey(const QObject* watched, const QKeyEvent* event) {
    const auto* control = qobject_cast<const QWidget*>(watched);
    if (!control)
        return false;
    const QWidget* window = control->window();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    switch (event->key()) {
        case Qt::Key_Return:
            return modifiers == Qt::NoModifier && hasVisibleDefaultButton(window);
        case Qt::Key_Enter:
            return (modifiers & ~Qt::KeypadModifier) == Qt::NoModifier &&
                   hasVisibleDefaultButton(window);
        case Qt::Key_Escape: {
            const auto* form = qobject_cast<const Form*>(window);
            return modifiers == Qt::NoModifier && form && form->CancelButton();
        }
        default:
            return false;
    }
}

// Hands a control's key presses to a handler, except the keys the dialog takes and the
// replacement characters being typed.
class KeyFilter : public QObject {
  public:
    using OnKey = std::function<bool(QObject* watched, const QKeyEvent& event)>;
    KeyFilter(QWidget* control, OnKey onKey) : QObject(control), onKey_(std::move(onKey)) {
        control->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || replayingKey)
            return false;
        const auto& keyEvent = *static_cast<QKeyEvent*>(event);
        return !dialogTakesKey(watched, &keyEvent) && onKey_(watched, keyEvent);
    }

  private:
    OnKey onKey_;
};

// Types the handler's replacement character into the control instead of the original key.
void replay(QObject* target, const QKeyEvent& original, int code) {
    const QChar ch(static_cast<char16_t>(code));
    const int key = code == 8    ? Qt::Key_Backspace
                    : code == 13 ? Qt::Key_Return
                                 : static_cast<int>(ch.toUpper().unicode());
    QKeyEvent replacement(QEvent::KeyPress, key, original.modifiers(), QString(ch));
    replayingKey = true;
    QCoreApplication::sendEvent(target, &replacement);
    replayingKey = false;
}

// A key press as a KeyPress handler sees it; true when the original key is swallowed.
bool pressKey(const KeyPressHandler& handler, QObject* watched, const QKeyEvent& event) {
    const int original = keyAsciiOf(&event);
    if (original < 0)
        return false;
    int16_t keyAscii = static_cast<int16_t>(original);
    handler(keyAscii);
    const int result = static_cast<uint16_t>(keyAscii);
    if (result == original)
        return false;
    if (result != 0)
        replay(watched, event, result);
    return true;
}

}  // namespace

void OnKeyPress(QWidget* control, KeyPressHandler handler) {
    new KeyFilter(control,
                  [handler = std::move(handler)](QObject* watched, const QKeyEvent& event) {
                      return pressKey(handler, watched, event);
                  });
}

void OnKeyDown(QWidget* control, KeyDownHandler handler) {
    new KeyFilter(control, [handler = std::move(handler)](QObject*, const QKeyEvent& event) {
        int keyCode = event.key();
        handler(keyCode, event.modifiers());
        return keyCode == 0;
    });
}

}  // namespace quorbel
