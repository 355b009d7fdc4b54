#pragma once

#include <QString>

class QWidget;

namespace quorbel::gallery {

class Shots;

// Reports every shown control that the caption fitting shrank below the dialog's text size (or
// narrowed) because its text did not fit.
void CheckShrunk(Shots& shots, QWidget* window, const QString& file);

}  // namespace quorbel::gallery
