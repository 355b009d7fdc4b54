#pragma once

#include <QIcon>
#include <QPixmap>
#include <string>

namespace quorbel {

// Our own pictures of the gallery dialogs' construction methods: the input features drawn in
// the colours of the feature type icons, the constructed feature in an accent colour, so that
// each button says at a glance what it builds. Drawn in code on a 32 x 32 grid, sharp at any
// size.

// The picture of a method key ("PointMidpoint", "LinePlanePlane", ...), size x size pixels; a
// null pixmap for a key that names no method.
QPixmap MethodIconPixmap(const std::string& key, int size);

// The picture at the usual toolbar sizes, normal and enlarged.
QIcon MethodIcon(const std::string& key);

}  // namespace quorbel
