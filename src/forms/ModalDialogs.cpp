#include "forms/ModalDialogs.h"

#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "forms/Form.h"

namespace quorbel {

namespace {

struct OpenDialog {
    QPointer<Form> dialog;
    QPointer<QWidget> owner;
};

// One user-interface thread: plain process-wide lists. Nested event loops end in the reverse
// order of their start, so both lists are stacks.
std::vector<QPointer<QWidget>>& scopes() {
    static std::vector<QPointer<QWidget>> list;
    return list;
}

std::vector<OpenDialog>& openDialogs() {
    static std::vector<OpenDialog> list;
    return list;
}

QWidget* ownerFor(const Form* dialog) {
    const auto& list = scopes();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        QWidget* window = *it;
        if (window && window != dialog)
            return window;
    }
    return nullptr;
}

const OpenDialog* entryOf(const QWidget* dialog) {
    for (const OpenDialog& open : openDialogs())
        if (open.dialog && open.dialog == dialog)
            return &open;
    return nullptr;
}

bool belongsTo(const OpenDialog& open, const QWidget* owner) {
    // Through the chain of open dialogs; each step goes to an older entry, so it ends.
    const QWidget* step = open.owner;
    for (size_t guard = 0; step && guard <= openDialogs().size(); ++guard) {
        if (step == owner)
            return true;
        const OpenDialog* outer = entryOf(step);
        step = outer ? outer->owner.data() : nullptr;
    }
    return false;
}

void setTransientParent(Form* dialog, QWidget* owner) {
    QWindow* window = dialog->windowHandle();
    if (!window)
        return;
    QWindow* parent = owner ? owner->window()->windowHandle() : nullptr;
    if (parent != window)
        window->setTransientParent(parent);
}

}  // namespace

ModalOwnerScope::ModalOwnerScope(QWidget* window) {
    scopes().emplace_back(window ? window->window() : nullptr);
}

ModalOwnerScope::~ModalOwnerScope() {
    scopes().pop_back();
}

QList<Form*> OpenModalDialogsOf(const QWidget* owner) {
    QList<Form*> found;
    if (!owner)
        return found;
    const auto& list = openDialogs();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->dialog && it->dialog->IsLoaded() && belongsTo(*it, owner))
            found.append(it->dialog);
    return found;
}

void CloseModalDialogsOf(const QWidget* owner) {
    // Closing one may close others (a selection dialog ends with its message): look again.
    for (QPointer<Form> dialog : OpenModalDialogsOf(owner))
        if (dialog && dialog->IsLoaded())
            dialog->CloseAsCancel();
}

void EnableModalDialogsOf(const QWidget* owner, bool enabled) {
    for (Form* dialog : OpenModalDialogsOf(owner)) dialog->setEnabled(enabled);
}

ModalMembership::ModalMembership(Form* dialog) : dialog_(dialog) {
    QWidget* owner = ownerFor(dialog);
    openDialogs().push_back({dialog, owner});
    scopes().emplace_back(dialog);
    setTransientParent(dialog, owner);
}

ModalMembership::~ModalMembership() {
    scopes().pop_back();
    auto& list = openDialogs();
    auto it = std::find_if(list.begin(), list.end(),
                           [this](const OpenDialog& open) { return open.dialog == dialog_; });
    if (it != list.end())
        list.erase(it);
    // Entries of dialogs gone meanwhile are dropped as well.
    std::erase_if(list, [](const OpenDialog& open) { return !open.dialog; });
}

void ModalMembership::Shown() {
    const OpenDialog* open = entryOf(dialog_);
    if (open)
        setTransientParent(dialog_, open->owner);
}

}  // namespace quorbel
