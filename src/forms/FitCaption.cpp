#include "forms/FitCaption.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QPushButton>
#include <QStringList>
#include <algorithm>

namespace quorbel {

namespace {

// The button's frame and padding, both sides together: what a caption must leave free, and what
// a widened button adds to its caption.
constexpr int MarginPixels = 8;
constexpr int WidenedMarginPixels = 16;
constexpr double MinimumPoints = 6;
constexpr double StepPoints = 0.5;

int widestLine(const QFont& font, const QString& caption) {
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& line : caption.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// The caption as shown: "&&" shows one ampersand; a single "&" marks a mnemonic and shows none.
QString shownCaption(const QAbstractButton* button) {
    QString caption = button->text();
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&');
    caption.replace(u'\x01', u'&');
    return caption;
}

}  // namespace

int CaptionWidth(const QAbstractButton* button) {
    return widestLine(button->font(), shownCaption(button)) + WidenedMarginPixels;
}

int WidenToWidestCaption(const QList<QPushButton*>& buttons, int minimumWidth) {
    int width = minimumWidth;
    for (const QPushButton* b : buttons) width = std::max({width, b->width(), CaptionWidth(b)});
    for (QPushButton* b : buttons) b->resize(width, b->height());
    return width;
}

void FitCaption(QAbstractButton* button, bool boldToo) {
    const QString caption = shownCaption(button);

    QFont font = button->font();
    if (font.pointSizeF() <= 0)
        return;
    QFont measured = font;
    if (boldToo)
        measured.setBold(true);
    const int room = button->width() - MarginPixels;
    while (widestLine(measured, caption) > room &&
           font.pointSizeF() - StepPoints >= MinimumPoints) {
        font.setPointSizeF(font.pointSizeF() - StepPoints);
        measured.setPointSizeF(font.pointSizeF());
    }
    if (font != button->font())
        button->setFont(font);
}

}  // namespace quorbel
