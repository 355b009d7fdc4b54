/*
 * Makes captions, titles and one-line texts fit their controls by shrinking the font. The point
 * size drops first, in half-point steps down to 6 points; then the horizontal stretch drops, in 5
 * percent steps down to 70 percent. Every control changed this way gets the shrunk-to-fit
 * property. Buttons are measured by the caption as shown, without mnemonic marks, line by line.
 * Group boxes are measured by their title against the room between the style's title insets, and
 * labels and text boxes by ShowsWholeText. ArrangeButtonRow widens buttons with CaptionWidth first
 * and calls FitCaption only for what still does not fit.
 */
#include "forms/FitCaption.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <algorithm>

namespace quorbel {

namespace {

// The button's frame and padding, both sides together: what a caption must leave free, and what
// a widened button adds to its caption.
constexpr int MarginPixels = 8;
// Twice the fitting margin, so a widened button leaves its caption more room than fitting alone
// requires.
constexpr int WidenedMarginPixels = 16;
constexpr double MinimumPoints = 6;
constexpr double StepPoints = 0.5;
// Below the smallest size a caption is drawn narrower, down to this share of its width (%).
constexpr int MinimumStretch = 70;
constexpr int StretchStep = 5;

// Marks a control whose font was made smaller to fit, for the gallery's layout check.
void markShrunk(QWidget* widget) {
    widget->setProperty(ShrunkToFitProperty, true);
}

// A font with no stretch set reports AnyStretch, which counts as 100 here, so the steps run 100,
// 95, ... down to 70.
int stretchOf(const QFont& font) {
    return font.stretch() == QFont::AnyStretch ? QFont::Unstretched : font.stretch();
}

// A caption with line breaks is as wide as its widest line.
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
    // "&&" is parked as \x01 so that removing the single "&" spares it: "Save && E&xit" becomes
    // "Save & Exit".
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&');
    caption.replace(u'\x01', u'&');
    return caption;
}

}  // namespace

// The option is set up as the group box's own painting would set it (frame and label, line width
// 1), so the label's left edge matches where the title is drawn.
int GroupBoxTitleLeft(const QGroupBox* box) {
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.lineWidth = 1;
    return box->style()
        ->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box)
        .left();
}

// The gaps between words are copied as they are. A run wider than width gets a zero-width space
// after each character but the last, and never straight after a high surrogate, so a surrogate
// pair stays whole.
QString BreakableText(const QString& text, const QFontMetrics& metrics, int width) {
    static const QRegularExpression word(QStringLiteral("\\S+"));
    QString out;
    qsizetype done = 0;
    for (const QRegularExpressionMatch& m : word.globalMatch(text)) {
        out += text.mid(done, m.capturedStart() - done);
        const QString run = m.captured();
        if (metrics.horizontalAdvance(run) <= width) {
            out += run;
        } else {
            for (qsizetype i = 0; i < run.size(); ++i) {
                out += run[i];
                if (i + 1 < run.size() && !run[i].isHighSurrogate())
                    out += QChar(0x200B);
            }
        }
        done = m.capturedEnd();
    }
    return out + text.mid(done);
}

void FitTitle(QGroupBox* box) {
    const QList<QWidget*> children = box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QList<QFont> childFonts;
    // The children's fonts are saved before and restored afterwards, since a new box font would
    // otherwise pass on to children that take their parent's font.
    for (const QWidget* child : children) childFonts.append(child->font());
    QFont font = box->font();
    // A font set in pixels reports -1 points; it is left as it is.
    if (font.pointSizeF() <= 0)
        return;
    const int inset = std::max(0, GroupBoxTitleLeft(box));
    // The title gets the box's width less the inset on both sides.
    const int room = box->width() - 2 * inset;
    while (QFontMetrics(font).horizontalAdvance(box->title()) > room &&
           font.pointSizeF() - StepPoints >= MinimumPoints)
        font.setPointSizeF(font.pointSizeF() - StepPoints);
    // No step was taken, so neither font nor mark changes.
    if (font == box->font())
        return;
    box->setFont(font);
    markShrunk(box);
    for (qsizetype i = 0; i < children.size(); ++i) children[i]->setFont(childFonts[i]);
}

int CaptionWidth(const QAbstractButton* button) {
    return widestLine(button->font(), shownCaption(button)) + WidenedMarginPixels;
}

int WidenToWidestCaption(const QList<QPushButton*>& buttons, int minimumWidth) {
    int width = minimumWidth;
    // Everything takes the largest of the minimum, the present widths and the captions: with
    // minimum 75, buttons 80 and 90 and captions 70 and 110, every button becomes 110.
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
    // Only the measurement is bold; the button's own font keeps its weight, and only size and
    // stretch pass into it.
    if (boldToo)
        measured.setBold(true);
    // The caption must fit within the button's width less 8 pixels.
    const int room = button->width() - MarginPixels;
    while (widestLine(measured, caption) > room &&
           font.pointSizeF() - StepPoints >= MinimumPoints) {
        font.setPointSizeF(font.pointSizeF() - StepPoints);
        measured.setPointSizeF(font.pointSizeF());
    }
    // A key as narrow as the German left Shift key needs more than the smallest size.
    while (widestLine(measured, caption) > room &&
           stretchOf(font) - StretchStep >= MinimumStretch) {
        // Reached only when the size loop has stopped at its floor with the caption still too
        // wide.
        font.setStretch(stretchOf(font) - StretchStep);
        measured.setStretch(font.stretch());
    }
    // Comparing with the button's own font means a caption that already fit is neither set nor
    // marked.
    if (font != button->font()) {
        button->setFont(font);
        markShrunk(button);
    }
}

bool ShowsWholeText(const QWidget* display) {
    // A label fits when the width of its size hint does.
    if (const auto* label = qobject_cast<const QLabel*>(display))
        return label->sizeHint().width() <= label->width();
    const auto* box = qobject_cast<const QLineEdit*>(display);
    // Any other widget counts as showing all of its text.
    if (!box)
        return true;
    const QMargins margins = box->textMargins();
    const int frame =
        box->hasFrame() ? 2 * box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
    // The room is the contents width less the text margins, the frame on both sides and 4 pixels
    // more.
    const int room = box->contentsRect().width() - margins.left() - margins.right() - frame - 4;
    return box->fontMetrics().horizontalAdvance(box->text()) <= room;
}

void SetFittedText(QWidget* display, const QString& text, const QFont& base) {
    auto* box = qobject_cast<QLineEdit*>(display);
    if (box)
        box->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(display))
        label->setText(text);
    // Setting the base font first lets a short text that follows a long one return to full size.
    display->setFont(base);
    if (box && !box->isReadOnly())
        return;
    ShrinkFontToFit(display, [display] { return ShowsWholeText(display); });
    if (box)
        box->setCursorPosition(0);  // a long text shows its start, as a label would
}

// Each step is set on the widget itself because fits looks at the widget. FitCaption, by contrast,
// measures a copy and sets the font once at the end.
void ShrinkFontToFit(QWidget* widget, const std::function<bool()>& fits) {
    QFont font = widget->font();
    if (font.pointSizeF() <= 0)
        return;
    while (!fits() && font.pointSizeF() - StepPoints >= MinimumPoints) {
        font.setPointSizeF(font.pointSizeF() - StepPoints);
        widget->setFont(font);
        markShrunk(widget);
    }
    while (!fits() && stretchOf(font) - StretchStep >= MinimumStretch) {
        font.setStretch(stretchOf(font) - StretchStep);
        widget->setFont(font);
        markShrunk(widget);
    }
}

}  // namespace quorbel
