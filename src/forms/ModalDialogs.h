#pragma once

#include <QList>

class QWidget;

namespace quorbel {

class Form;

// The modal dialogs open on behalf of a window, so that calls made to that window from outside
// (the host's Terminate, PostDisable and PostEnable on a construction dialog) reach every
// dialog open over it, whoever opened it: feature selection, intersection direction, keypad,
// keyboard, message boxes, and dialogs opened from inside those.
//
// Every Form joins when its modal show starts and leaves when the show ends. It belongs to the
// window of the innermost ModalOwnerScope other than itself: a window whose handler or member
// call is running, or a modal dialog whose show is running. So a message opened over a
// selection dialog belongs to the selection dialog, and through it to the construction dialog.
// The owner becomes the dialog's transient parent: raising the owner never hides the dialog.
class ModalOwnerScope {
  public:
    // Code running on behalf of window (may be null: then it names no owner).
    explicit ModalOwnerScope(QWidget* window);
    ~ModalOwnerScope();
    ModalOwnerScope(const ModalOwnerScope&) = delete;
    ModalOwnerScope& operator=(const ModalOwnerScope&) = delete;
};

// The modal dialogs open over the window, directly or through another open one, newest first.
QList<Form*> OpenModalDialogsOf(const QWidget* owner);
// Closes each, newest first, as its Cancel (Form::CloseAsCancel): the code that opened it gets
// the answer Cancel gives and must check what it still has.
void CloseModalDialogsOf(const QWidget* owner);
// Disables or enables each, so that the operator cannot act in them meanwhile.
void EnableModalDialogsOf(const QWidget* owner, bool enabled);

// For Form's modal show: joins the dialog (it opens now) and leaves again when it has closed.
class ModalMembership {
  public:
    explicit ModalMembership(Form* dialog);
    ~ModalMembership();
    ModalMembership(const ModalMembership&) = delete;
    ModalMembership& operator=(const ModalMembership&) = delete;

    // Called once the dialog is shown: a window made only then takes its transient parent now.
    void Shown();

  private:
    Form* dialog_;
};

}  // namespace quorbel
