/*
 * Tests the caption-fitting helpers. FitCaption shrinks a button's font until the widest caption
 * line plus an 8-pixel frame fits the button. ShrinkFontToFit does the same for any widget, using
 * a fit test the caller supplies. BreakableText adds zero-width break chances only inside runs
 * wider than the room. Each fitting case starts at 14 points, then fits, then checks four things:
 * whether the caption is whole, the 6-point floor, a 6-point font with 70 stretch when nothing
 * fits, and that ShrunkToFitProperty is set exactly when the font changed.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontMetrics>
#include <QPushButton>
#include <algorithm>

#include "forms/FitCaption.h"

namespace quorbel {
namespace {

// The room a caption has: the button's frame and padding take 8 pixels.
constexpr int FramePixels = 8;

// Each line of a multi-line caption is measured on its own. For "%\n5" the result is the wider of
// "%" and "5", not the whole string.
int widestLine(const QFont& font, const QString& caption) {
    int widest = 0;
    for (const QString& line : caption.split(u'\n'))
        widest = std::max(widest, QFontMetrics(font).horizontalAdvance(line));
    return widest;
}

struct FitCase {
    const char* what;
    const char* caption;
    int width;
    bool bold;
    // A hopeless case must end at the floor: 6 points and 70 stretch.
    bool fits;  // false: too long for any font the fitting may use
};

TEST(FitCaption, shouldShowACaptionWholeWithTheLeastShrinking) {
    const FitCase cases[] = {
        {"a caption that fits keeps its font", "OK", 120, false, true},
        {"two lines count by the wider", "%\n5", 40, false, true},
        {"a long translation shrinks", "Abbrechen", 60, false, true},
        {"the German Shift key, bold when set", "Umsch.", 34, true, true},
        {"hopeless: the smallest narrow font and no further", "Eingabe bestätigen", 20, false,
         false},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.what);
        QPushButton button(QString::fromUtf8(c.caption));
        QFont font = button.font();
        font.setPointSizeF(14);
        button.setFont(font);
        button.resize(c.width, 40);
        const QFont before = button.font();

        FitCaption(&button, c.bold);

        QFont measured = button.font();
        // The test applies bold itself before measuring, so the Shift caption is checked at the
        // width it has when shown bold.
        measured.setBold(c.bold);
        const bool whole = widestLine(measured, button.text()) + FramePixels <= c.width;
        EXPECT_EQ(whole, c.fits);
        EXPECT_GE(button.font().pointSizeF(), 6);
        // The gallery finds shrunk captions by this mark.
        EXPECT_EQ(button.property(ShrunkToFitProperty).toBool(), button.font() != before);
        // The bold case is skipped here, because its width in the plain font says nothing about
        // its bold width.
        if (widestLine(before, button.text()) + FramePixels <= c.width && !c.bold)
            EXPECT_EQ(button.font(), before);
        if (!c.fits) {
            EXPECT_EQ(button.font().pointSizeF(), 6);
            EXPECT_EQ(button.font().stretch(), 70);
        }
    }
}

TEST(ShrinkFontToFit, shouldShrinkACheckBoxUntilItsIndicatorAndCaptionFit) {
    struct Case {
        const char* what;
        const char* caption;
        int width;
        bool fits;  // false: too long for any font the fitting may use
    };
    const Case cases[] = {
        {"a caption that fits keeps its font", "Values", 160, true},
        {"a long translation shrinks", "Spaltenueberschriften", 150, true},
        {"hopeless: the smallest narrow font and no further", "Spaltenueberschriften", 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QCheckBox box(QString::fromUtf8(c.caption));
        QFont font = box.font();
        font.setPointSizeF(14);
        box.setFont(font);
        box.resize(c.width, 30);
        // sizeHint covers the indicator as well as the caption, so this is the whole width the box
        // needs at 14 points.
        const bool fitBefore = box.sizeHint().width() <= c.width;

        // The test reads box.width(), which resize set to c.width, so it asks whether the hint
        // fits in the given room.
        ShrinkFontToFit(&box, [&] { return box.sizeHint().width() <= box.width(); });

        EXPECT_EQ(box.sizeHint().width() <= c.width, c.fits);
        EXPECT_GE(box.font().pointSizeF(), 6);
        // The mark is set exactly when the box did not fit at 14 points.
        EXPECT_EQ(box.property(ShrunkToFitProperty).toBool(), !fitBefore);
        if (fitBefore)
            EXPECT_EQ(box.font(), font);
        else if (c.fits)
            EXPECT_LT(box.font().pointSizeF(), 14);
        if (!c.fits) {
            EXPECT_EQ(box.font().pointSizeF(), 6);
            EXPECT_EQ(box.font().stretch(), 70);
        }
    }
}

TEST(BreakableText, shouldLetOnlyARunWiderThanTheRoomBreakAnywhere) {
    const QFontMetrics metrics(QFont{});
    // The room is the width of ten tildes.
    const int room = metrics.horizontalAdvance(QStringLiteral("~~~~~~~~~~"));
    const QString fits = QStringLiteral("Short words stay whole ~~~");
    // Every run in this text fits the room, so the text comes back unchanged.
    EXPECT_EQ(BreakableText(fits, metrics, room), fits);

    // The 60-tilde run is six times the room, so it must get break chances.
    const QString padded = QStringLiteral("[Ţĥé ƥöîñţ ") + QString(60, u'~') + u']';
    const QString shown = BreakableText(padded, metrics, room);
    // Removing U+200B gives back the input, so the only thing added is zero-width spaces.
    EXPECT_EQ(QString(shown).remove(QChar(0x200B)), padded);
    // Break chances begin inside the long run, right after its first tilde. The short words before
    // it get none.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("[Ţĥé ƥöîñţ ~\u200B~")));
    // The height is effectively unlimited, so only the width is under test: word wrapping must
    // keep every line within the room.
    const QRect wrapped = metrics.boundingRect(QRect(0, 0, room, 1 << 20), Qt::TextWordWrap, shown);
    EXPECT_LE(wrapped.width(), room);
}

}  // namespace
}  // namespace quorbel
