/*
 * Implements the classic form life cycle of Form. Load runs Form_Load once until the next unload,
 * and Show and ShowModal load the form before showing it. unload asks Form_QueryUnload, then runs
 * Form_Unload, hides the dialog, emits Unloaded and ends any modal loop. ShowModal runs a nested
 * QEventLoop kept in modalLoop_, which endModalLoop exits; unload, hideEvent and the destructor
 * all call endModalLoop. The close box, Escape and QDialog's done all lead into the same unload
 * path.
 */
#include "forms/Form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHideEvent>
#include <QKeyEvent>
#include <QPushButton>

#include "automation/AutomationError.h"
#include "forms/HelpKey.h"
#include "forms/ModalDialogs.h"
#include "forms/modMessageBox.h"
#include "services/CommonStringIds.h"
#include "services/modStringRes.h"

namespace quorbel {

namespace {

// The frame of a fixed dialog as the layouts count it: 3-pixel borders and a 19-pixel caption.
constexpr int FrameBorderPixels = 3;
constexpr int CaptionPixels = 19;
// Dialogs are designed for an 8.25 point user-interface font.
constexpr double DesignFontPoints = 8.25;

}  // namespace

Form::Form(QWidget* parent) : QDialog(parent) {
    QFont font = QApplication::font();
    font.setPointSizeF(DesignFontPoints);
    setFont(font);
    // The lambda reads helpContextId_ at each F1 press, so a SetHelpContextID call made later, at
    // load, still takes effect.
    InstallHelpKey(this, [this] { return helpContextId_; });
}

Form::~Form() {
    // A form destroyed while its ShowModal loop runs exits that loop, so exec returns; ShowModal
    // then sees self null and leaves modalLoop_ alone.
    endModalLoop();
}

void Form::Load() {
    if (loaded_ || loading_)
        return;
    loading_ = true;
    // loaded_ is set before Form_Load, so a member that calls Load() from inside Form_Load returns
    // at once instead of recursing. If Form_Load throws, both flags are reset before rethrowing,
    // and the form stays unloaded.
    loaded_ = true;
    try {
        Form_Load();
    } catch (...) {
        loading_ = false;
        loaded_ = false;
        throw;
    }
    loading_ = false;
}

void Form::Show() {
    Load();
    if (!loaded_)
        return;
    // A hidden form drops any application modality left from an earlier ShowModal, so Show opens
    // it modeless; an already visible form keeps its modality.
    if (!isVisible())
        setWindowModality(Qt::NonModal);
    show();
    raise();
    activateWindow();
}

void Form::ShowModal() {
    if (modalLoop_)
        throw AutomationError(400, "Quorbel", "Form already displayed; can't show modally");
    Load();
    if (!loaded_)
        return;
    // Showing and the nested loop run arbitrary events, and the form may be destroyed during them;
    // self turns null when that happens.
    QPointer<Form> self(this);
    if (isVisible())
        hide();
    setWindowModality(Qt::ApplicationModal);
    ModalMembership membership(this);
    show();
    // When a handler run during show() unloaded or hid the form, no loop is entered and ShowModal
    // returns at once.
    if (!self || !isVisible())
        return;
    membership.Shown();
    activateWindow();
    QEventLoop loop;
    modalLoop_ = &loop;
    loop.exec(QEventLoop::DialogExec);
    if (self)
        modalLoop_ = nullptr;
}

bool Form::Unload() {
    return unload(UnloadMode::Code);
}

void Form::CloseAsCancel() {
    Unload();
}

bool Form::unload(UnloadMode mode) {
    if (!loaded_) {
        hide();
        return true;
    }
    QPointer<Form> self(this);
    bool cancel = false;
    Form_QueryUnload(cancel, mode);
    // Form_QueryUnload may destroy the form or unload it through a nested call; either way the
    // unload counts as done.
    if (!self || !loaded_)
        return true;
    if (cancel)
        return false;
    // loaded_ is cleared before Form_Unload, so an unload re-entered from Form_Unload only hides
    // the form.
    loaded_ = false;
    Form_Unload();
    if (!self)
        return true;
    hide();
    emit Unloaded();
    // The loop ends last, so ShowModal returns only after the Unloaded handlers have run.
    endModalLoop();
    return true;
}

void Form::endModalLoop() {
    if (modalLoop_)
        modalLoop_->exit();
}

double Form::NonClientWidthTwips() {
    // The frame adds 2 × 3 = 6 pixels across and 19 + 2 × 3 = 25 pixels down, converted to twips
    // by Twips.h.
    return ToTwipsX(2 * FrameBorderPixels);
}

double Form::NonClientHeightTwips() {
    return ToTwipsY(CaptionPixels + 2 * FrameBorderPixels);
}

double Form::FormWidthTwips() const {
    return ToTwipsX(width()) + NonClientWidthTwips();
}

double Form::FormHeightTwips() const {
    return ToTwipsY(height()) + NonClientHeightTwips();
}

void Form::SetFormSizeTwips(double width, double height) {
    // Every dialog has a fixed dialog border: its controls sit at fixed places, so a larger
    // window would only show blank space and a smaller one would hide the buttons.
    setFixedSize(ToPixelsX(width - NonClientWidthTwips()),
                 ToPixelsY(height - NonClientHeightTwips()));
}

void Form::MoveFormTwips(double left, double top) {
    move(ToPixelsX(left), ToPixelsY(top));
}

double Form::ScaleWidthTwips() const {
    return ToTwipsX(width());
}

double Form::ScaleHeightTwips() const {
    return ToTwipsY(height());
}

DispatchPtr Form::AutomationObject() {
    if (DispatchPtr adaptor = adaptor_.lock())
        return adaptor;
    return CreateAutomationObject();
}

void Form::SetCancelButton(QAbstractButton* button) {
    cancelButton_ = button;
}

QAbstractButton* Form::CancelButton() const {
    return cancelButton_;
}

void Form::SetDefaultButton(QPushButton* button) {
    // A null button changes nothing.
    if (button)
        button->setDefault(true);
}

void Form::setVisible(bool visible) {
    if (visible && !loaded_) {
        // show(), exec() and ShowModal all pass through here, so a form is never shown unloaded.
        Load();
        if (!loaded_)
            return;
    }
    QDialog::setVisible(visible);
}

void Form::done(int result) {
    setResult(result);
    // This is an unload by the program; when Form_QueryUnload cancels, the dialog stays open with
    // the new result.
    Unload();
}

bool Form::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    // QDialog handles the event first, and Form_Activate runs only on a loaded form.
    if (event->type() == QEvent::WindowActivate && loaded_)
        Form_Activate();
    return handled;
}

void Form::closeEvent(QCloseEvent* event) {
    // The close box asks the dialog; unload() hides it when the dialog agrees.
    event->ignore();
    unload(UnloadMode::ControlMenu);
}

void Form::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Hiding a modal form ends its modal show, as unloading does; minimising does not.
    if (!event->spontaneous())
        endModalLoop();
}

void Form::keyPressEvent(QKeyEvent* event) {
    // Escape is consumed even without a usable cancel button, so QDialog's own reject never runs.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        QAbstractButton* cancel = cancelButton_;
        if (cancel && cancel->isVisible() && cancel->isEnabled())
            cancel->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DeleteLater::operator()(QObject* object) const {
    if (object)
        object->deleteLater();
}

void Form::RunHandler(const std::function<void()>& handler) {
    // Only std::exception is turned into a message; any other exception still propagates.
    ModalOwnerScope scope(this);
    try {
        handler();
    } catch (const std::exception& e) {
        // An automation error's text is its description.
        ShowMessage(e.what(), mb::OKOnly, GetResString(ids::MessageTitle));
    }
}

}  // namespace quorbel
