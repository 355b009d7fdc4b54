/*
 * Installs an application-wide event filter that sees each show and hide of every top-level
 * QDialog, keeps the open ones in a list ordered by when each was last shown, and writes a dialog
 * entry to the transcript for each event. A frmMessageBox also gets a message entry when shown,
 * holding its text, title, their string IDs and a style number rebuilt from its buttons and icon.
 * When the box hides, that entry is updated with the answer and the default-button part. Lookups
 * by name or modality walk the list from newest to oldest and skip entries whose QPointer has gone
 * null.
 */
#include "DialogMonitor.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <set>

#include "forms/MessageIcons.h"
#include "forms/frmMessageBox.h"

namespace quorbel {

namespace {

// Indexed by result code, so slot 0 is never read by answerName.
const char* const AnswerNames[] = {"", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};

// For example, 6 gives "Yes", 0 gives null (the same value describeMessage puts in as a
// placeholder), and an unlisted code such as 9 is recorded as the bare number 9.
QJsonValue answerName(int code) {
    if (code >= 1 && code <= 7)
        return QString(AnswerNames[code]);
    return code == 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(code);
}

// Window-modal and application-modal both count; a hidden dialog never does.
bool isModal(const QWidget* w) {
    return w->isVisible() && w->windowModality() != Qt::NonModal;
}

// The visible answer buttons of a message box, left to right.
QList<QPushButton*> answerButtons(QWidget* box) {
    QList<QPushButton*> buttons;
    // Buttons are numbered cmdButton(1), cmdButton(2) and so on, and the scan stops at the first
    // number that has no child, so a gap hides any later buttons.
    for (int i = 1;; ++i) {
        auto* b = box->findChild<QPushButton*>(QString("cmdButton(%1)").arg(i));
        if (!b)
            break;
        buttons.append(b);
    }
    return buttons;
}

// The button part of the style, read back from the result codes of the buttons shown.
int buttonValueOf(const QList<QPushButton*>& buttons) {
    std::vector<int> codes;
    // Each button's result code comes from its "Tag" property; a tag that is not a number reads as
    // 0, which matches no set.
    for (QPushButton* b : buttons) codes.push_back(b->property("Tag").toString().toInt());
    // The index of the set that matches the tag list exactly, in order, is the value, e.g. tags 6,
    // 7, 2 give 3 and 2, 6, 7 give -1.
    const std::vector<std::vector<int>> sets{{1}, {1, 2}, {3, 4, 5}, {6, 7, 2}, {6, 7}, {4, 2}};
    for (size_t value = 0; value < sets.size(); ++value)
        if (sets[value] == codes)
            return static_cast<int>(value);
    return -1;
}

// The icon part of the style, by comparing the icon shown with the four drawn ones.
int iconValueOf(QWidget* box) {
    auto* icon = box->findChild<QLabel*>("picIcon");
    // A missing or hidden icon adds nothing to the style.
    if (!icon || icon->isHidden())
        return 0;
    const QImage shown = icon->pixmap().toImage();
    const std::pair<const char*, int> icons[] = {
        {"Critical", 16}, {"Question", 32}, {"Exclamation", 48}, {"Information", 64}};
    // Each reference icon is drawn at the shown image's width and compared pixel for pixel; an
    // icon that matches none gives -1, which makes the whole style null.
    for (const auto& [key, value] : icons)
        if (DrawMessageIcon(key, shown.width()).toImage() == shown)
            return value;
    return -1;
}

}  // namespace

DialogMonitor::DialogMonitor(Transcript& transcript) : transcript_(transcript) {
    // Installed on the application object, the filter sees events for every object; the destructor
    // removes it again.
    qApp->installEventFilter(this);
}

DialogMonitor::~DialogMonitor() {
    qApp->removeEventFilter(this);
}

QString DialogMonitor::nameOf(const QWidget* dialog) {
    if (!dialog->objectName().isEmpty())
        return dialog->objectName();
    QString className = QString::fromLatin1(dialog->metaObject()->className());
    // Drops any namespace, e.g. "quorbel::frmX" gives "frmX"; a name without a colon stays whole
    // because lastIndexOf returns -1.
    return className.mid(className.lastIndexOf(':') + 1);
}

bool DialogMonitor::matches(const QWidget* dialog, const QString& name) {
    if (dialog->objectName() == name)
        return true;
    const QString className = QString::fromLatin1(dialog->metaObject()->className());
    // A bare name also matches a namespace-qualified class name that ends in "::" plus that name.
    return className == name || className.endsWith("::" + name);
}

QWidget* DialogMonitor::find(const QString& name) const {
    // Newest first, so of two visible dialogs with the same name the one shown last is returned.
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it)
        if (*it && (*it)->isVisible() && matches(*it, name))
            return *it;
    return nullptr;
}

QWidget* DialogMonitor::topModal() const {
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it)
        if (*it && isModal(*it))
            return *it;
    return nullptr;
}

QStringList DialogMonitor::openDialogs() const {
    QStringList out;
    for (const auto& w : shown_)
        if (w && w->isVisible())
            out.append(nameOf(w));
    return out;
}

QStringList DialogMonitor::openModals() const {
    QStringList out;
    for (const auto& w : shown_)
        if (w && isModal(w))
            out.append(QString("%1 '%2'").arg(nameOf(w), w->windowTitle()));
    return out;
}

bool DialogMonitor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
        return false;
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (!dialog || !dialog->isWindow())
        return false;
    if (event->type() == QEvent::Show)
        shown(dialog);
    else
        hidden(dialog);
    // Always false, so the dialog still receives its show and hide events.
    return false;
}

void DialogMonitor::shown(QWidget* dialog) {
    // Dead pointers and this dialog's earlier entry are dropped first, so a dialog shown again
    // moves to the end and appears only once.
    std::erase_if(shown_, [dialog](const QPointer<QWidget>& w) { return !w || w == dialog; });
    shown_.emplace_back(dialog);
    transcript_.addDialog(QJsonObject{{"dialog", nameOf(dialog)},
                                      {"event", "shown"},
                                      {"title", dialog->windowTitle()},
                                      {"modal", dialog->windowModality() != Qt::NonModal}});
    if (qobject_cast<frmMessageBox*>(dialog))
        openMessages_[dialog] = transcript_.addMessage(describeMessage(dialog));
}

void DialogMonitor::hidden(QWidget* dialog) {
    std::erase_if(shown_, [dialog](const QPointer<QWidget>& w) { return !w || w == dialog; });
    transcript_.addDialog(QJsonObject{{"dialog", nameOf(dialog)}, {"event", "hidden"}});
    auto open = openMessages_.find(dialog);
    if (open == openMessages_.end())
        return;
    // If no action noted the default button before the click, it is read now, after the click may
    // already have moved it.
    if (!defaultButtons_.contains(dialog))
        noteDefaultButton(dialog);
    // Only frmMessageBox dialogs are entered in openMessages_, so the cast matches the object.
    auto* box = static_cast<frmMessageBox*>(dialog);
    QJsonObject fields{{"answer", answerName(box->ReturnCode())}};
    const QJsonObject message = describeMessage(dialog);
    if (message["style"].isDouble())
        fields["style"] = message["style"].toInt() + defaultButtons_[dialog];
    transcript_.updateMessage(open->second, fields);
    openMessages_.erase(open);
    // Both maps forget the pointer, so a later dialog at the same address starts afresh.
    defaultButtons_.erase(dialog);
}

void DialogMonitor::noteDefaultButton(QWidget* box) {
    const QList<QPushButton*> buttons = answerButtons(box);
    int value = 0;
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->isDefault())
            value = i == 1 ? 256 : i == 2 ? 512 : 0;
    defaultButtons_[box] = value;
}

QJsonObject DialogMonitor::describeMessage(QWidget* box) {
    auto* label = box->findChild<QLabel*>("lblMsg");
    // A box without a lblMsg label is described with empty text.
    const QString text = label ? label->text() : QString();
    QJsonObject m{{"text", text}, {"title", box->windowTitle()}};
    m["id"] = idOf(text);
    m["titleId"] = idOf(box->windowTitle());
    const int buttons = buttonValueOf(answerButtons(box));
    const int icon = iconValueOf(box);
    // The default button is added when the box closes.
    m["style"] = buttons < 0 || icon < 0 ? QJsonValue(QJsonValue::Null) : buttons + icon;
    m["answer"] = QJsonValue::Null;
    return m;
}

// One ID as a number, several as a list (the text is not unique), none as null.
QJsonValue DialogMonitor::idOf(const QString& text) {
    std::vector<int32_t> ids = lookup_.idsOf(text.toStdString());
    if (ids.empty())
        return QJsonValue::Null;
    if (ids.size() == 1)
        return ids.front();
    QJsonArray all;
    for (int32_t id : ids) all.append(id);
    return all;
}

}  // namespace quorbel
