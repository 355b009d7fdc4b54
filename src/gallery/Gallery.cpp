/*
 * Holds each dialog's shot function in a registry that static ShotRegistration objects fill, and
 * gives those functions a Shots object that grabs windows to PNG files and checks every grab.
 * Bracketed design captions and the shrink check are looked for in every language but PIG.
 * Controls that overflow the window or cut their text are looked for in all languages.
 * captureModal catches the modal dialog that open() brings up, saves it from inside that dialog's
 * loop and unloads it.
 */
#include "gallery/Gallery.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTimer>
#include <cstdio>

#include "forms/FitCaption.h"
#include "forms/Form.h"
#include "gallery/GalleryShrink.h"

namespace quorbel::gallery {

namespace {

std::vector<RegisteredShots>& registry() {
    // A function-local static is built on first use, so ShotRegistration objects in other files
    // can append to it however static initialization is ordered.
    static std::vector<RegisteredShots> shots;
    return shots;
}

QList<QWidget*> visibleModalWindows() {
    QList<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowModality() != Qt::NonModal)
            windows.append(w);
    }
    return windows;
}

// The texts a window shows, with the control that shows each.
QList<QPair<QWidget*, QString>> shownTexts(QWidget* window) {
    // The title comes first, then each visible child's caption, plus any child's tooltip, so one
    // control can appear twice.
    QList<QPair<QWidget*, QString>> texts{{window, window->windowTitle()}};
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window))
            continue;
        if (auto* label = qobject_cast<QLabel*>(w))
            texts.append({w, label->text()});
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts.append({w, button->text()});
        else if (auto* box = qobject_cast<QGroupBox*>(w))
            texts.append({w, box->title()});
        if (!w->toolTip().isEmpty())
            texts.append({w, w->toolTip()});
    }
    return texts;
}

// Whether a word-wrapped label's widest unbreakable run is wider than the label: wrapping
// cannot help it, so it runs past the edge.
bool runsPastEdge(const QLabel* label) {
    // Runs are split at whitespace and zero-width spaces, the only places where this check lets
    // wrapping break a line.
    static const QRegularExpression breaks(QStringLiteral("[\\s\\x{200B}]+"));
    const QFontMetrics metrics = label->fontMetrics();
    const int room = label->contentsRect().width() - 2 * label->margin();
    for (const QString& run : label->text().split(breaks, Qt::SkipEmptyParts))
        if (metrics.horizontalAdvance(run) > room)
            return true;
    return false;
}

// Whether a group box's title, where the style draws it, ends past the box's right edge.
bool titleCut(const QGroupBox* box) {
    if (box->title().isEmpty())
        return false;
    const int left = GroupBoxTitleLeft(box);
    // Example: a title starting 8 pixels in on a 200-pixel box fits only if it ends by 192,
    // leaving as much room on the right as on the left.
    const int shown = box->fontMetrics().horizontalAdvance(box->title());
    // The frame line needs a few pixels right of the title to show where the title ends.
    return left + shown > box->width() - left;
}

// Lets events run until the window is active (offscreen activation is posted) or a second passed.
void waitUntilActive(const QPointer<QWidget>& window) {
    // The loop ends early if the window is destroyed, because the guarded pointer then reads as
    // null.
    QDeadlineTimer deadline(1000);
    while (window && !window->isActiveWindow() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

ShotRegistration::ShotRegistration(const char* dialog, ShotFunction shots) {
    registry().push_back({dialog, shots});
}

QWidget* VisibleTopLevel(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

const std::vector<RegisteredShots>& AllShots() {
    return registry();
}

Shots::Shots(QDir folder, QString language, bool large)
    : language(std::move(language)), large(large), folder_(std::move(folder)) {}

void Shots::save(QWidget* window, const QString& name) {
    // Example: the name frmMessageBox-OK-NoIcon in DEU, large, gives
    // frmMessageBox-OK-NoIcon-DEU-large.png in the folder.
    const QString file = QStringLiteral("%1-%2%3.png")
                             .arg(name, language, large ? QStringLiteral("-large") : QString());
    QCoreApplication::processEvents();
    if (!window->grab().save(folder_.filePath(file)))
        problem(file, QStringLiteral("cannot be written"));
    // A failed write is still counted as a file, and the window is still checked.
    ++files_;
    check(window, file);
}

void Shots::captureModal(const QString& name, const std::function<void()>& open) {
    // Modal windows already shown before open() runs are ignored, so only the dialog that open()
    // brings up is taken.
    const QList<QWidget*> before = visibleModalWindows();
    bool captured = false;
    QTimer poll;
    poll.setInterval(10);
    // open() blocks until its dialog closes, so this timer fires inside the dialog's modal loop;
    // captured keeps a second new window from being taken.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : visibleModalWindows()) {
            if (before.contains(w) || captured)
                continue;
            captured = true;
            poll.stop();
            QPointer<QWidget> dialog(w);
            // Saving is queued rather than done in the timer callback, and the guarded pointer
            // stops it if the dialog was destroyed while waiting for activation.
            QTimer::singleShot(0, w, [this, dialog, name] {
                waitUntilActive(dialog);
                if (!dialog)
                    return;
                save(dialog, name);
                if (auto* form = qobject_cast<Form*>(dialog.data()))
                    form->Unload();
                if (dialog && dialog->isVisible())
                    dialog->hide();
            });
        }
    });
    poll.start();
    open();
    poll.stop();
    if (!captured)
        problem(name, QStringLiteral("no modal dialog appeared"));
}

void Shots::check(QWidget* window, const QString& file) {
    // The pseudo-language brackets every text itself, so its runs cannot tell design captions;
    // it is longer than any translation on purpose, so only a cut text is a finding there.
    if (language != u"PIG") {
        checkCaptions(window, file);
        CheckShrunk(*this, window, file);
    }
    checkFit(window, file);
}

void Shots::checkCaptions(QWidget* window, const QString& file) {
    // A design caption is a text wholly in square brackets, e.g. "[Cancel]" or " [Title] ", but
    // not "Save [2]".
    static const QRegularExpression designCaption(QStringLiteral("^\\s*\\[.*\\]\\s*$"));
    for (const auto& [control, text] : shownTexts(window)) {
        if (designCaption.match(text).hasMatch())
            problem(
                file,
                QStringLiteral("%1 shows the design caption %2").arg(control->objectName(), text));
    }
}

void Shots::checkFit(QWidget* window, const QString& file) {
    const QRect area = window->rect();
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->objectName().startsWith(u"qt_"))
            continue;
        // The child's rectangle is mapped into window coordinates; any part outside the window's
        // rectangle is reported.
        const QRect box(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!area.contains(box))
            problem(file, QStringLiteral("%1 reaches outside the window").arg(w->objectName()));
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            const QString caption = QString(button->text()).remove(u'&');
            // A check box or option button needs room for its indicator beside the caption.
            const bool indicator = qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w);
            // Example: a push button whose caption is 60 pixels wide needs 68; a check box or
            // option button with a caption needs its size hint, which includes the indicator.
            const int needed = indicator && !caption.isEmpty()
                                   ? button->sizeHint().width()
                                   : button->fontMetrics().horizontalAdvance(caption) + 8;
            if (needed > button->width())
                problem(file, QStringLiteral("the caption of %1 is cut").arg(w->objectName()));
        } else if (auto* edit = qobject_cast<QLineEdit*>(w); edit && edit->isReadOnly()) {
            // A read-only box shows a caption of its own (a header): it cannot be scrolled.
            const QMargins margins = edit->textMargins();
            const int frame =
                edit->hasFrame() ? 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
            // Room is the contents width less the text margins, twice the frame width if framed,
            // and 4 more pixels.
            const int room =
                edit->contentsRect().width() - margins.left() - margins.right() - frame - 4;
            if (edit->fontMetrics().horizontalAdvance(edit->text()) > room)
                problem(file, QStringLiteral("the text of %1 is cut").arg(w->objectName()));
        } else if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
            // A wrapping label is cut when the height it needs at its width exceeds its height or
            // one word outruns it; a single-line label is cut when its preferred width exceeds its
            // width.
            const bool cut =
                label->wordWrap()
                    ? label->heightForWidth(label->width()) > label->height() || runsPastEdge(label)
                    : label->sizeHint().width() > label->width();
            if (cut)
                problem(file, QStringLiteral("the text of %1 is cut").arg(w->objectName()));
        } else if (auto* box = qobject_cast<QGroupBox*>(w); box && titleCut(box)) {
            problem(file, QStringLiteral("the title of %1 is cut").arg(w->objectName()));
        }
    }
}

void Shots::problem(const QString& file, const QString& what) {
    ++problems_;
    std::fprintf(stderr, "%s: %s\n", qPrintable(file), qPrintable(what));
}

}  // namespace quorbel::gallery
