#pragma once

#include <QIcon>
#include <QPixmap>
#include <string>

namespace quorbel {

// Our own drawings for the image keys of the feature selection list: "G<code>" a feature kind's
// icon (codes 0 to 28), "S<code>" the same icon marked as chosen (codes 0 to 22), "FNULL" a
// feature whose type cannot be chosen. Drawn in code, so they stay sharp at any size.

// The image of a key, size x size pixels; a null pixmap for a key that names no image.
QPixmap FeatureIconPixmap(const std::string& key, int size = 16);

// The image of a key at the usual list sizes; a null icon for a key that names no image.
QIcon FeatureIcon(const std::string& key);

}  // namespace quorbel
