#pragma once

#include <QRect>

class QWidget;

namespace quorbel {

// Layouts give positions and sizes in twips (1440 to the inch) so that the defined numbers stay
// visible in the code. This is the one place that turns them into pixels, from the primary
// screen's logical resolution (15 twips per pixel at 96 dots per inch).

double TwipsPerPixelX();
double TwipsPerPixelY();

int ToPixelsX(double twips);
int ToPixelsY(double twips);
double ToTwipsX(int pixels);
double ToTwipsY(int pixels);

// The primary screen's size in twips.
double ScreenWidthTwips();
double ScreenHeightTwips();

// A widget's position (relative to its parent) and size in twips.
struct TwipsRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

TwipsRect GeometryTwips(const QWidget* widget);
void SetGeometryTwips(QWidget* widget, double left, double top, double width, double height);
void MoveTwips(QWidget* widget, double left, double top);
void ResizeTwips(QWidget* widget, double width, double height);

}  // namespace quorbel
