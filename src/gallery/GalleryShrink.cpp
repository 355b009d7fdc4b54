#include "gallery/GalleryShrink.h"

#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMap>
#include <QRadioButton>
#include <QVariant>
#include <QWidget>

#include "forms/FitCaption.h"
#include "gallery/Gallery.h"

namespace quorbel::gallery {

namespace {

// The dialog's text size: the size most of its labels, boxes and fields are drawn in (enlarged
// mode sets theirs above the window's own font), else the window's.
qreal dialogPointSize(QWidget* window) {
    QMap<qreal, int> uses;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const bool text = qobject_cast<QLabel*>(w) || qobject_cast<QCheckBox*>(w) ||
                          qobject_cast<QRadioButton*>(w) || qobject_cast<QGroupBox*>(w) ||
                          qobject_cast<QLineEdit*>(w);
        if (text && w->isVisibleTo(window) && !w->property(ShrunkToFitProperty).toBool())
            ++uses[w->font().pointSizeF()];
    }
    qreal points = window->font().pointSizeF();
    int most = 0;
    for (auto it = uses.cbegin(); it != uses.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            points = it.key();
        }
    return points;
}

}  // namespace

void CheckShrunk(Shots& shots, QWidget* window, const QString& file) {
    const qreal dialogPoints = dialogPointSize(window);
    if (dialogPoints <= 0)
        return;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->objectName().startsWith(u"qt_"))
            continue;
        if (!w->property(ShrunkToFitProperty).toBool())
            continue;
        const QFont font = w->font();
        const qreal points = font.pointSizeF();
        // A control drawn in a smaller design size that still fits is no finding; a narrowed
        // font always is.
        const bool narrowed = font.stretch() != QFont::AnyStretch && font.stretch() < 100;
        if (!narrowed && (points <= 0 || points >= dialogPoints - 0.01))
            continue;
        const QLocale c = QLocale::c();
        shots.problem(file,
                      QStringLiteral("the text of %1 is shrunk to fit: %2 pt, %3%, dialog %4 pt")
                          .arg(w->objectName(), c.toString(points, 'f', 1),
                               QString::number(narrowed ? font.stretch() : 100),
                               c.toString(dialogPoints, 'f', 1)));
    }
}

}  // namespace quorbel::gallery
