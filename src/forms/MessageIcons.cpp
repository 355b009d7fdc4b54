/*
 * Paints the four standard message-box icons as vector pixmaps. DrawMessageIcon picks a painter
 * function by key, scales a transparent square pixmap so that the 32-unit grid fills it, and lets
 * the chosen function paint. The Critical, Information and Question icons share the shaded disc of
 * drawDisc; Exclamation draws its own triangle.
 */
#include "forms/MessageIcons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace quorbel {

namespace {

// Every shape is laid out on a 32-unit grid and scaled to the requested size.
constexpr double Grid = 32.0;

void drawDisc(QPainter& p, const QColor& fill) {
    // The gradient centre lies up and to the left of the disc centre, which gives a highlight. The
    // disc spans 1.5 to 30.5, so its 1.2-unit outline stays inside the grid.
    QRadialGradient shade(QPointF(12, 10), 20);
    shade.setColorAt(0, fill.lighter(135));
    shade.setColorAt(1, fill);
    p.setPen(QPen(fill.darker(150), 1.2));
    p.setBrush(shade);
    p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
}

void drawCritical(QPainter& p) {
    drawDisc(p, QColor(204, 32, 32));
    p.setPen(QPen(Qt::white, 4.2, Qt::SolidLine, Qt::RoundCap));
    // Both strokes are symmetric about 16, the grid centre, so the cross is centred.
    p.drawLine(QPointF(10.5, 10.5), QPointF(21.5, 21.5));
    p.drawLine(QPointF(21.5, 10.5), QPointF(10.5, 21.5));
}

void drawInformation(QPainter& p) {
    drawDisc(p, QColor(31, 100, 201));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The dot (13.6 + 2.4) and the bar (13.8 + 2.2) are both centred on x = 16.
    p.drawEllipse(QRectF(13.6, 6.5, 4.8, 4.8));
    p.drawRoundedRect(QRectF(13.8, 13.5, 4.4, 12.5), 1.2, 1.2);
}

void drawQuestion(QPainter& p) {
    drawDisc(p, QColor(31, 100, 201));
    // The hook as a stroked arc, so that it needs no font.
    QPainterPath hook;
    hook.moveTo(11.2, 12.2);
    hook.cubicTo(11.2, 6.8, 20.8, 6.8, 20.8, 12.0);
    hook.cubicTo(20.8, 15.6, 16.0, 15.8, 16.0, 19.6);
    p.setPen(QPen(Qt::white, 3.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The dot, 13.7 + 2.3 = 16, sits centred under the end of the hook at (16, 19.6).
    p.drawEllipse(QRectF(13.7, 22.2, 4.6, 4.6));
}

void drawExclamation(QPainter& p) {
    QPainterPath triangle;
    // The apex is at x = 16 and the base runs from 1.6 to 30.4, so the triangle is centred on the
    // grid.
    triangle.moveTo(16, 2.2);
    triangle.lineTo(30.4, 28.6);
    triangle.lineTo(1.6, 28.6);
    triangle.closeSubpath();
    QLinearGradient shade(QPointF(16, 2), QPointF(16, 29));
    shade.setColorAt(0, QColor(255, 224, 92));
    shade.setColorAt(1, QColor(240, 176, 0));
    p.setPen(QPen(QColor(150, 100, 0), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(shade);
    p.drawPath(triangle);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 30));
    QPainterPath bar;
    bar.moveTo(14.0, 10.0);
    bar.lineTo(18.0, 10.0);
    bar.lineTo(17.1, 20.5);
    bar.lineTo(14.9, 20.5);
    bar.closeSubpath();
    p.drawPath(bar);
    p.drawEllipse(QRectF(14.0, 22.3, 4.0, 4.0));
}

}  // namespace

QPixmap DrawMessageIcon(const QString& key, int sizePixels) {
    void (*draw)(QPainter&) = nullptr;
    if (key == u"Critical")
        draw = drawCritical;
    else if (key == u"Question")
        draw = drawQuestion;
    else if (key == u"Exclamation")
        draw = drawExclamation;
    else if (key == u"Information")
        draw = drawInformation;
    // An unknown key gives a null pixmap.
    if (!draw)
        return {};

    QPixmap icon(sizePixels, sizePixels);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    // For example, at 48 pixels the factor is 1.5, so the disc spans 2.25 to 45.75 pixels.
    painter.scale(sizePixels / Grid, sizePixels / Grid);
    draw(painter);
    return icon;
}

}  // namespace quorbel
