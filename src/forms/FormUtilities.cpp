#include "forms/FormUtilities.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include "forms/Beep.h"
#include "forms/Form.h"
#include "services/modUtilities.h"

namespace quorbel {

namespace {

// The user's locale is one of those whose default identifiers are 1028 (Chinese, Taiwan),
// 1041 (Japanese), 1042 (Korean) or 2052 (Chinese, PRC): their scripts need 9 points.
bool needsLargerMinimumFont(const QLocale& locale) {
    switch (locale.language()) {
        case QLocale::Japanese:
        case QLocale::Korean:
            return true;
        case QLocale::Chinese:
            return locale.territory() == QLocale::Taiwan || locale.territory() == QLocale::China;
        default:
            return false;
    }
}

// Widgets that Qt creates inside its own controls are not controls of the form.
bool isControl(const QWidget* widget) {
    return !widget->objectName().isEmpty() && !widget->objectName().startsWith(u"qt_");
}

double readableSize(double points, bool largerMinimum) {
    if (largerMinimum)
        return points < 9 ? 9 : points;
    return points <= 8 ? 8 : points;
}

// Outer size of a window: the layout's frame for a form, else what the platform reports.
QSize outerSize(const QWidget* window) {
    if (auto* form = qobject_cast<const Form*>(window))
        return {ToPixelsX(form->FormWidthTwips()), ToPixelsY(form->FormHeightTwips())};
    return window->frameGeometry().size();
}

}  // namespace

void ApplySystemFont(QWidget* form) {
    const QString face = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    QFont formFont = form->font();
    formFont.setFamily(face);
    form->setFont(formFont);

    const bool largerMinimum = needsLargerMinimumFont(QLocale());
    for (QWidget* control : form->findChildren<QWidget*>()) {
        if (!isControl(control))
            continue;
        QFont font = control->font();
        font.setFamily(face);
        if (font.pointSizeF() > 0)
            font.setPointSizeF(readableSize(font.pointSizeF(), largerMinimum));
        control->setFont(font);
    }
}

void CenterForm(QWidget* form) {
    QScreen* screen = form->screen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize size = outerSize(form);
    form->move(area.x() + (area.width() - size.width()) / 2,
               area.y() + (area.height() - size.height()) / 2);
}

void SelectAllText(QLineEdit* box, bool select) {
    if (select)
        box->setSelection(0, static_cast<int>(box->text().size()));
    else
        box->setCursorPosition(0);
}

namespace {

// True when text holds ch outside the selection [start, start + length).
bool containsOutside(const QString& text, QChar ch, int start, int length) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == ch && (i < start || i >= start + length))
            return true;
    }
    return false;
}

}  // namespace

void FilterNumericKey(int16_t& keyAscii, QLineEdit* box, bool allowNegative, bool allowDecimal) {
    const QChar key(static_cast<char16_t>(static_cast<uint16_t>(keyAscii)));
    const QString text = box->text();
    const int selStart = box->hasSelectedText() ? box->selectionStart() : box->cursorPosition();
    const int selLength = box->hasSelectedText() ? static_cast<int>(box->selectedText().size()) : 0;
    const QString separator = LocaleDecimalSeparator();

    bool accept = false;
    if (key >= u'0' && key <= u'9')
        accept = true;
    else if (separator.size() == 1 && key == separator.front())
        accept = allowDecimal && !containsOutside(text, key, selStart, selLength);
    else if (key == u'-')
        accept =
            allowNegative && selStart == 0 && !containsOutside(text, u'-', selStart, selLength);
    else if (keyAscii == 8)
        accept = true;

    if (!accept) {
        Beep();
        keyAscii = 0;
    }
}

bool PostButtonClick(QAbstractButton* button) {
    if (!button)
        return true;
    // The button as context: the click is dropped if the button goes away first.
    return QMetaObject::invokeMethod(
        button, [button] { emit button->clicked(button->isChecked()); }, Qt::QueuedConnection);
}

bool BringToForeground(QWidget* window) {
    if (!window)
        return false;
    QWidget* top = window->window();
    top->raise();
    top->activateWindow();
    return true;
}

bool PopToTop(QWidget* window) {
    if (!window)
        return false;
    // Raising re-orders the window only; its geometry is left alone.
    QWidget* top = window->window();
    top->show();
    top->raise();
    return true;
}

}  // namespace quorbel
