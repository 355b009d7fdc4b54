#include "gallery/GalleryShrink.h"

#include <QFont>
#include <QLocale>
#include <QVariant>
#include <QWidget>

#include "forms/FitCaption.h"
#include "gallery/Gallery.h"

namespace quorbel::gallery {

void CheckShrunk(Shots& shots, QWidget* window, const QString& file) {
    const qreal dialogPoints = window->font().pointSizeF();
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
