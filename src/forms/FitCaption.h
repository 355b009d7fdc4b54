#pragma once

#include <QList>
#include <QString>
#include <functional>

class QAbstractButton;
class QFont;
class QFontMetrics;
class QGroupBox;
class QPushButton;
class QWidget;

namespace quorbel {

// The dynamic property (true) of a control whose font the fitting below made smaller; a
// control that restores its own font clears it.
inline constexpr const char* ShrunkToFitProperty = "quorbelShrunkToFit";

// Shrinks the font of a button whose caption (any of its lines) is wider than the button, so
// that a long translation shows whole instead of cut; a caption that fits keeps its size.
// With boldToo the caption must also fit when the button shows it bold.
void FitCaption(QAbstractButton* button, bool boldToo = false);

// Shrinks the font of a group box whose title does not fit on its top edge, leaving the frame
// line a little room right of the title as on the left. The box's controls keep their fonts.
void FitTitle(QGroupBox* box);

// Where the style draws a group box's title, from the box's left edge.
int GroupBoxTitleLeft(const QGroupBox* box);

// The text with a zero-width space between the characters of every run without spaces that is
// wider than `width` pixels: word wrap breaks only between words and would let such a run pass
// the edge; now it breaks anywhere. Runs that fit are left as they are.
QString BreakableText(const QString& text, const QFontMetrics& metrics, int width);

// The width a button needs to show its caption whole, frame included (a mnemonic mark counts
// nothing).
int CaptionWidth(const QAbstractButton* button);

// Shrinks the widget's font, as FitCaption does, until `fits` says its text fits (a check box's
// size hint within its width, a header's text within its box); a text that fits keeps its size.
void ShrinkFontToFit(QWidget* widget, const std::function<bool()>& fits);

// Shows the text in a one-line display, a label or a read-only text box, in the base font,
// shrunk as FitCaption does where the text would not fit: a slot's "nothing chosen" text in a
// long translation shows whole instead of running under the button beside it. An editable box
// keeps the base font for what the operator types.
void SetFittedText(QWidget* display, const QString& text, const QFont& base);

// Whether a one-line display (a label, a text box) shows its whole text.
bool ShowsWholeText(const QWidget* display);

// Gives every button of a row the width of the widest caption, and at least minimumWidth and
// the width they have, so that no caption is cut and the row stays even. Returns that width.
int WidenToWidestCaption(const QList<QPushButton*>& buttons, int minimumWidth = 0);

}  // namespace quorbel
