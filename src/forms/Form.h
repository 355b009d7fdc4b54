#pragma once

#include <QDialog>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>

#include "automation/Dispatch.h"
#include "forms/Controls.h"
#include "forms/KeyFilter.h"
#include "forms/Twips.h"

class QAbstractButton;
class QEventLoop;
class QPushButton;

namespace quorbel {

// Base of every dialog. It gives a dialog the life of a classic form:
//
// - Load(): runs Form_Load once per life cycle. Show() and ShowModal() load first; public
//   members of a dialog that touch its controls call Load() first, as the first access to a
//   form loads it. The constructor builds the controls; Form_Load applies the font and sets
//   every caption by string ID, so no design-time caption is ever shown.
// - Form_Activate(): each time the window becomes the active window.
// - Unload(): unload by the program (unload mode 1). The close box, or any close event, asks
//   Form_QueryUnload with mode ControlMenu (0) first. Either way the dialog is hidden and
//   Form_Unload releases its state; the object itself stays alive, because its own code may
//   still be on the stack. Owners release dialogs with deleteLater (see FormPtr). The next
//   Load() runs Form_Load again.
// - ShowModal(): shows the dialog application-modal and returns when it unloads or hides,
//   serving every event (timers, incoming calls, nested dialogs) meanwhile. The dialog joins
//   the modal dialogs of the window it was opened for meanwhile (ModalDialogs.h).
// - Escape clicks the cancel button (if one is set) and nothing else; Enter clicks the default
//   button. QDialog's accept()/reject()/done() count as an unload by the program.
//
// Geometry is in twips (Twips.h). A form's outer size in the layouts includes a standard
// fixed-dialog frame (caption and borders, NonClientWidthTwips/NonClientHeightTwips); the
// client area gets what remains, so layout arithmetic of the form "outer height minus inner
// height" works unchanged.
class Form : public QDialog {
    Q_OBJECT

  public:
    enum class UnloadMode : int16_t { ControlMenu = 0, Code = 1 };

    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    void Load();
    bool IsLoaded() const { return loaded_; }
    void Show();
    void ShowModal();
    // Unload by the program. Returns false when Form_QueryUnload cancelled it.
    bool Unload();
    // Ends the dialog as its Cancel does, whatever state its buttons are in: how a modal dialog
    // is closed when the window it was opened for is terminated (ModalDialogs.h). By default an
    // unload by the program.
    virtual void CloseAsCancel();

    // Controls by their defined names.
    template <typename T = QWidget>
    T* Control(const QString& name) const {
        return FindControl<T>(this, name);
    }
    template <typename T = QWidget>
    T* Control(const QString& name, int index) const {
        return FindControl<T>(this, name, index);
    }
    template <typename T = QWidget>
    QList<T*> ControlArray(const QString& name) const {
        return FindControlArray<T>(this, name);
    }
    // Creates a control named name (or the element name(index) of a control array) on the
    // container (the form when none is given).
    template <typename T>
    T* AddControl(const QString& name, QWidget* container = nullptr) {
        auto* control = new T(container ? container : this);
        control->setObjectName(name);
        return control;
    }
    template <typename T>
    T* AddControl(const QString& name, int index, QWidget* container = nullptr) {
        return AddControl<T>(ControlName(name, index), container);
    }

    // Outer size and position of the form in twips, frame included.
    static double NonClientWidthTwips();
    static double NonClientHeightTwips();
    double FormWidthTwips() const;
    double FormHeightTwips() const;
    // Sets the outer size and fixes it: the operator cannot resize the dialog.
    void SetFormSizeTwips(double width, double height);
    void MoveFormTwips(double left, double top);
    // Inner (client) size in twips.
    double ScaleWidthTwips() const;
    double ScaleHeightTwips() const;

    // The dialog as other components reach it by member name (see FormAdaptor.h): its owning
    // adaptor, or, for a dialog made without one, an adaptor made on first use. Null for a
    // dialog that nothing reaches by name.
    DispatchPtr AutomationObject();
    void SetAutomationObject(const std::weak_ptr<Dispatch>& adaptor) { adaptor_ = adaptor; }
    // Keeps the dialog alive until the returned reference goes: an event handler that may wait
    // (a host call, a nested dialog) holds it, because the host may drop the dialog meanwhile.
    std::shared_ptr<Dispatch> KeepAlive() const { return adaptor_.lock(); }
    // The dialog's help topic: F1 anywhere in the dialog opens it (0, the default, opens
    // nothing). Dialogs set it at load.
    void SetHelpContextID(int32_t id) { helpContextId_ = id; }
    int32_t HelpContextID() const { return helpContextId_; }

    // Escape clicks this button; nullptr for none.
    void SetCancelButton(QAbstractButton* button);
    QAbstractButton* CancelButton() const;
    // Enter clicks this button.
    void SetDefaultButton(QPushButton* button);

    void setVisible(bool visible) override;
    void done(int result) override;

  signals:
    void Unloaded();

  protected:
    // Runs an event handler so that no error escapes into the event loop: the operator sees
    // it in a message instead. Modal dialogs the handler opens belong to this dialog.
    void RunHandler(const std::function<void()>& handler);

    // The adaptor of a late-bound dialog made without one; none by default.
    virtual DispatchPtr CreateAutomationObject() { return nullptr; }

    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_QueryUnload(bool& cancel, UnloadMode mode) {}
    virtual void Form_Unload() {}

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    bool unload(UnloadMode mode);
    void endModalLoop();

    bool loaded_ = false;
    bool loading_ = false;
    QEventLoop* modalLoop_ = nullptr;
    QPointer<QAbstractButton> cancelButton_;
    std::weak_ptr<Dispatch> adaptor_;
    int32_t helpContextId_ = 0;
};

// Releases a dialog with deleteLater, so that an owner can drop it even while code of the
// dialog is still on the stack.
struct DeleteLater {
    void operator()(QObject* object) const;
};

template <typename T>
using FormPtr = std::unique_ptr<T, DeleteLater>;

template <typename T, typename... Args>
FormPtr<T> MakeForm(Args&&... args) {
    return FormPtr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace quorbel
