#pragma once

#include <QList>

class QAbstractButton;
class QPushButton;

namespace quorbel {

// Shrinks the font of a button whose caption (any of its lines) is wider than the button, so
// that a long translation shows whole instead of cut; a caption that fits keeps its size.
// With boldToo the caption must also fit when the button shows it bold.
void FitCaption(QAbstractButton* button, bool boldToo = false);

// The width a button needs to show its caption whole, frame included (a mnemonic mark counts
// nothing).
int CaptionWidth(const QAbstractButton* button);

// Gives every button of a row the width of the widest caption, and at least minimumWidth and
// the width they have, so that no caption is cut and the row stays even. Returns that width.
int WidenToWidestCaption(const QList<QPushButton*>& buttons, int minimumWidth = 0);

}  // namespace quorbel
