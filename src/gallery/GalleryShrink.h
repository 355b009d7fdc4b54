#pragma once

#include <QString>

class QWidget;

namespace quorbel::gallery {

class Shots;

// Reports every shown control whose font is smaller than its window's: the caption fitting
// shrank it because the text did not fit at the dialog's size.
void CheckShrunk(Shots& shots, QWidget* window, const QString& file);

}  // namespace quorbel::gallery
