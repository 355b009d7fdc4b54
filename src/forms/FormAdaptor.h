#pragma once

#include <QPointer>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "automation/AutomationError.h"
#include "automation/Dispatch.h"
#include "forms/ModalDialogs.h"

namespace quorbel {

// A dialog as other components reach it: by member name, through this adaptor. The dialog holds
// the behaviour and declares its members once (a static members() table); the adaptor relays
// each call to it, on behalf of the dialog (ModalDialogs.h). The dialog is watched through a
// QPointer, so a call after it is gone raises an error instead of touching freed memory.
//
// An owning adaptor is the dialog's owner: when its last reference goes, the dialog is released
// with deleteLater (its own code may still be on the stack). Dispatch keeps the adaptor alive
// around every call, and a handler that may wait keeps it through Form::KeepAlive().
template <typename T>
class FormAdaptor final : public Dispatch {
  public:
    FormAdaptor(T* form, bool owning) : form_(form), owning_(owning) {}
    ~FormAdaptor() override {
        if (owning_ && form_)
            form_->deleteLater();
    }
    FormAdaptor(const FormAdaptor&) = delete;
    FormAdaptor& operator=(const FormAdaptor&) = delete;

    T* form() const { return form_.data(); }

  protected:
    Variant invokeMember(std::string_view member, InvokeKind kind,
                         std::span<Variant> args) override {
        T* form = form_.data();
        if (!form)
            throw AutomationError::standard(err::ObjectNotSet, std::string(member));
        // A call by name runs on behalf of the dialog: what it opens modally belongs to it.
        ModalOwnerScope scope(form);
        return T::members().invoke(*form, member, kind, args);
    }

  private:
    QPointer<T> form_;
    bool owning_;
};

// Creates a dialog owned by its adaptor: the way every late-bound dialog is made.
template <typename T, typename... Args>
std::shared_ptr<FormAdaptor<T>> MakeAutomatedForm(Args&&... args) {
    auto adaptor = std::make_shared<FormAdaptor<T>>(new T(std::forward<Args>(args)...), true);
    adaptor->form()->SetAutomationObject(adaptor);
    return adaptor;
}

// The adaptor of a dialog made without one (on the stack, or owned by a parent widget): it does
// not own the dialog.
template <typename T>
std::shared_ptr<Dispatch> MakeBorrowedAdaptor(T* form) {
    auto adaptor = std::make_shared<FormAdaptor<T>>(form, false);
    form->SetAutomationObject(adaptor);
    return adaptor;
}

}  // namespace quorbel
