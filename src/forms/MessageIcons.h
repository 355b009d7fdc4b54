#pragma once

#include <QPixmap>
#include <QString>

namespace quorbel {

// The four message box icons, drawn here so that they look the same on every desktop:
// "Critical" (red disc, white cross), "Question" (blue disc, white question mark),
// "Exclamation" (amber triangle, dark exclamation mark) and "Information" (blue disc, white i).
// An unknown key gives a null pixmap.
QPixmap DrawMessageIcon(const QString& key, int sizePixels = 32);

}  // namespace quorbel
