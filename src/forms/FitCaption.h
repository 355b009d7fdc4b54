#pragma once

class QAbstractButton;

namespace quorbel {

// Shrinks the font of a button whose caption (any of its lines) is wider than the button, so
// that a long translation shows whole instead of cut; a caption that fits keeps its size.
// With boldToo the caption must also fit when the button shows it bold.
void FitCaption(QAbstractButton* button, bool boldToo = false);

}  // namespace quorbel
