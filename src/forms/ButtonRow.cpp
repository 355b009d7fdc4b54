/*
 * Sizes OK, Cancel and Help to one common width, then places them right to left from Help's right
 * edge, at Help's top.
 */
#include "forms/ButtonRow.h"

#include <QPushButton>
#include <algorithm>

#include "forms/FitCaption.h"
#include "forms/Twips.h"

namespace quorbel {

namespace {
constexpr double Gap = 120;
}  // namespace

void ArrangeButtonRow(QPushButton* ok, QPushButton* cancel, QPushButton* help, double leftTwips,
                      double rightTwips) {
    // A third of the span left after the two gaps: a span of 3960 twips allows (3960 - 240) / 3 =
    // 1240 twips per button, converted to pixels.
    const int widest = ToPixelsX((rightTwips - leftTwips - 2 * Gap) / 3);
    int width = std::max({CaptionWidth(ok), CaptionWidth(cancel), CaptionWidth(help), ok->width()});
    // The cap never goes below OK's present width, so the row never narrows the buttons.
    width = std::min(width, std::max(widest, ok->width()));
    for (QPushButton* b : {ok, cancel, help}) {
        b->resize(width, b->height());
        FitCaption(b);
    }

    const TwipsRect h = GeometryTwips(help);
    const double helpLeft = rightTwips - h.width;
    MoveTwips(help, helpLeft, h.top);
    const double cancelLeft = helpLeft - Gap - GeometryTwips(cancel).width;
    MoveTwips(cancel, cancelLeft, h.top);
    MoveTwips(ok, cancelLeft - Gap - GeometryTwips(ok).width, h.top);
}

}  // namespace quorbel
