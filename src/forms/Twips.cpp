/*
 * Converts between twips and pixels using the primary screen's logical dots per inch, and applies
 * the results to widget geometry. Each call reads the screen again, so the next conversion picks
 * up a change.
 */
#include "forms/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace quorbel {

namespace {

constexpr double TwipsPerInch = 1440.0;

QScreen* primaryScreen() {
    return QGuiApplication::primaryScreen();
}

}  // namespace

double TwipsPerPixelX() {
    QScreen* screen = primaryScreen();
    // At 96 dpi this is 1440 / 96 = 15, and at 120 dpi it is 12. With no screen it falls back to
    // 15.
    return screen ? TwipsPerInch / screen->logicalDotsPerInchX() : 15.0;
}

double TwipsPerPixelY() {
    QScreen* screen = primaryScreen();
    return screen ? TwipsPerInch / screen->logicalDotsPerInchY() : 15.0;
}

int ToPixelsX(double twips) {
    // Rounds to the nearest pixel, with halves away from zero. For example, 1275 twips at 12 twips
    // per pixel is 106.25, which gives 106.
    return static_cast<int>(std::lround(twips / TwipsPerPixelX()));
}

int ToPixelsY(double twips) {
    return static_cast<int>(std::lround(twips / TwipsPerPixelY()));
}

double ToTwipsX(int pixels) {
    return pixels * TwipsPerPixelX();
}

double ToTwipsY(int pixels) {
    return pixels * TwipsPerPixelY();
}

double ScreenWidthTwips() {
    QScreen* screen = primaryScreen();
    // Without a screen the size is 0; the 15 twips per pixel fallback is not used here.
    return screen ? ToTwipsX(screen->geometry().width()) : 0.0;
}

double ScreenHeightTwips() {
    QScreen* screen = primaryScreen();
    return screen ? ToTwipsY(screen->geometry().height()) : 0.0;
}

TwipsRect GeometryTwips(const QWidget* widget) {
    const QRect g = widget->geometry();
    // Each value is converted on its own, so twips read back are whole multiples of twips per
    // pixel. For example, 510 twips set at 15 becomes 34 pixels and reads back as 510.
    return {ToTwipsX(g.x()), ToTwipsY(g.y()), ToTwipsX(g.width()), ToTwipsY(g.height())};
}

void SetGeometryTwips(QWidget* widget, double left, double top, double width, double height) {
    widget->setGeometry(ToPixelsX(left), ToPixelsY(top), ToPixelsX(width), ToPixelsY(height));
}

void MoveTwips(QWidget* widget, double left, double top) {
    widget->move(ToPixelsX(left), ToPixelsY(top));
}

void ResizeTwips(QWidget* widget, double width, double height) {
    widget->resize(ToPixelsX(width), ToPixelsY(height));
}

}  // namespace quorbel
