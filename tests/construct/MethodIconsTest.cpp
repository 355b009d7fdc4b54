/*
 * Checks that each construction method key gets its own picture and icon, and that large pictures
 * are drawn at their size rather than enlarged. Pictures count as different only if their ARGB32
 * bytes differ, so a change of format cannot hide a duplicate. "Drawn at size" is judged by
 * edgeShare: an enlarged small picture has a wider soft edge than one drawn large. An unknown key
 * and a zero size must both give a null pixmap.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QSet>

#include "construct/MethodIcons.h"

using namespace quorbel;

namespace {
// Both tests run over every one of these 34 keys.
const char* const Keys[] = {
    "PointMidpoint",         "PointLineLine",          "PointLinePlane",
    "PointArcArc",           "PointArcLine",           "PointProjectLine",
    "PointProjectPlane",     "LineThroughPoints",      "LineProjectOnPlane",
    "LinePlanePlane",        "LinePointNormalLine",    "LinePointNormalPlane",
    "LinePointParallelLine", "LineShortest",           "PlaneThroughPoints",
    "PlaneMidPoints",        "PlaneMidLines",          "PlaneMidPlanes",
    "PlanePointLine",        "PlanePointNormalLine",   "PlanePointParallelPlane",
    "PlaneLineParallelLine", "PlaneLineNormalPlane",   "CircleThroughPoints",
    "CircleConeRadius",      "CircleConeApexDistance", "CircleConePlane",
    "CircleConeAxis",        "CircleSphereRadius",     "CircleSphereCentreDistance",
    "CircleSpherePlane",     "CircleSphereAxis",       "WidthLinePoint",
    "WidthLineLine"};

// Share of pixels that are neither transparent nor fully opaque: the anti-aliased edge.
double edgeShare(const QImage& image) {
    int edge = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            // The bool adds 0 or 1, so both fully transparent and fully opaque pixels are left
            // out.
            edge += alpha > 0 && alpha < 255;
        }
    // For example, 100 edge pixels in a 32 x 32 picture give 100 / 1024, about 0.098.
    return double(edge) / (image.width() * image.height());
}
}  // namespace

TEST(MethodIconsTest, everyMethodHasItsOwnPicture) {
    QSet<QByteArray> seen;
    for (const char* key : Keys) {
        SCOPED_TRACE(key);
        const QPixmap pixmap = MethodIconPixmap(key, 32);
        ASSERT_FALSE(pixmap.isNull());
        // Every picture is converted to the same format before its bytes are compared.
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        const QByteArray bits(reinterpret_cast<const char*>(image.constBits()),
                              image.sizeInBytes());
        // A repeat shows that two keys share one drawing, even though each pixmap is non-null on
        // its own.
        EXPECT_FALSE(seen.contains(bits)) << "the same picture as another method";
        seen.insert(bits);
        EXPECT_FALSE(MethodIcon(key).isNull());
    }
    EXPECT_TRUE(MethodIconPixmap("NoSuchMethod", 32).isNull());
    EXPECT_TRUE(MethodIconPixmap("PointMidpoint", 0).isNull());
}

TEST(MethodIconsTest, enlargedPicturesAreDrawnNotScaled) {
    // Drawn at the enlarged size, the soft edge stays a thin seam; a small picture blown up
    // would smear it over many pixels.
    for (const char* key : Keys) {
        SCOPED_TRACE(key);
        const QImage drawn =
            MethodIconPixmap(key, 160).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage scaled = MethodIconPixmap(key, 32)
                                  .toImage()
                                  .scaled(160, 160, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_ARGB32);
        // Going from 32 to 160 pixels is a factor of 5, so smooth scaling spreads each edge pixel
        // over roughly 5 pixels. The scaled picture's share must therefore be larger.
        EXPECT_LT(edgeShare(drawn), edgeShare(scaled));
    }
}
