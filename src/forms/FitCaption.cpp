#include "forms/FitCaption.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QStringList>
#include <algorithm>

namespace quorbel {

namespace {

// The button's frame and padding, both sides together.
constexpr int MarginPixels = 8;
constexpr double MinimumPoints = 6;
constexpr double StepPoints = 0.5;

int widestLine(const QFont& font, const QString& caption) {
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& line : caption.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

}  // namespace

void FitCaption(QAbstractButton* button, bool boldToo) {
    // "&&" shows one ampersand; a single "&" marks a mnemonic and shows none.
    QString caption = button->text();
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&');
    caption.replace(u'\x01', u'&');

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
