#pragma once

class QPushButton;

namespace quorbel {

// The OK, Cancel and Help row of a dialog: Help's right edge at `rightTwips`,
// Cancel and OK 120 twips apart to its left, all at Help's top. A caption wider than the
// scaled button width widens the whole row alike, as far as the row still starts at
// `leftTwips` or later; beyond that the captions' font shrinks. A translation is never cut.
void ArrangeButtonRow(QPushButton* ok, QPushButton* cancel, QPushButton* help, double leftTwips,
                      double rightTwips);

}  // namespace quorbel
