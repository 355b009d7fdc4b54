/*
 * Exposes a Qt widget to late-bound callers by mapping member names and invoke kinds onto reads
 * and writes of that widget. One static member table dispatches every call. Text, Caption and
 * Locked find the widget's concrete kind by cast. Every member first checks that the widget still
 * exists.
 */
#include "construct/ControlObject.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

#include "automation/AutomationError.h"
#include "automation/MemberTable.h"

namespace quorbel {

namespace {
// Tries the text-bearing widget kinds in order. Any other kind, a combo box for instance, raises
// MemberNotSupported instead of giving empty text.
std::string textOf(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text().toStdString();
    if (auto* t = qobject_cast<QTextEdit*>(w))
        return t->toPlainText().toStdString();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text().toStdString();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text().toStdString();
    throw AutomationError::standard(err::MemberNotSupported, "Text");
}

void setTextOf(QWidget* w, const std::string& text) {
    QString t = QString::fromStdString(text);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(t);
    else if (auto* te = qobject_cast<QTextEdit*>(w))
        te->setPlainText(t);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(t);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(t);
    else
        throw AutomationError::standard(err::MemberNotSupported, "Text");
}

// Only line and text edits can be read-only here. Every other widget reports unlocked instead of
// failing.
bool lockedOf(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->isReadOnly();
    if (auto* t = qobject_cast<QTextEdit*>(w))
        return t->isReadOnly();
    return false;
}
}  // namespace

// control_ is a QPointer, so it turns null once the widget is destroyed. The call then raises
// ObjectNotSet instead of touching a freed widget.
QWidget* ControlObject::require() const {
    if (!control_)
        throw AutomationError::standard(err::ObjectNotSet, "Control");
    return control_;
}

Variant ControlObject::invokeMember(std::string_view member, InvokeKind kind,
                                    std::span<Variant> args) {
    using C = ControlObject;
    using K = InvokeKind;
    using Args = std::span<Variant>;
    // Built on first use and shared by every ControlObject. Caption reads the same text as Text,
    // has no put entry, and a name or kind not listed here is left to table.invoke.
    static const MemberTable<C> table{
        {"Text", K::PropertyGet, [](C& c, Args) { return Variant(textOf(c.require())); }},
        {"Text", K::PropertyPut,
         [](C& c, Args a) {
             setTextOf(c.require(), argAt(a, 0).toString());
             return Variant();
         }},
        {"Caption", K::PropertyGet, [](C& c, Args) { return Variant(textOf(c.require())); }},
        {"Locked", K::PropertyGet, [](C& c, Args) { return Variant(lockedOf(c.require())); }},
        {"Enabled", K::PropertyGet, [](C& c, Args) { return Variant(c.require()->isEnabled()); }},
        {"Visible", K::PropertyGet, [](C& c, Args) { return Variant(c.require()->isVisible()); }},
    };
    return table.invoke(*this, member, kind, args);
}

}  // namespace quorbel
