/*
 * Tests the 3D part view inside a demo window. The fixture shows the window and finds the view and
 * the feature list. Its helpers project model points to view pixels, send synthetic mouse and
 * wheel events, and look for a colour near a point in a grabbed image. The tests cover picking and
 * list sync, turning, panning and zooming the camera, the fit button in large format, fitting the
 * view, and red for an out-of-tolerance feature.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>
#include <functional>

#include "AgentTestEnvironment.h"
#include "DemoWindow.h"
#include "PartView.h"
#include "PartViewPainter.h"

using namespace quorbel;
using Eigen::Vector3d;

namespace {

class PartViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        view = window.findChild<PartView*>("picPartView");
        ASSERT_NE(view, nullptr);
        list = window.findChild<QTreeWidget*>("lvFeatures");
    }

    // glyph throws when no glyph has the name, which fails the test with that name.
    const FeatureGlyph& glyph(const char* name) {
        for (const FeatureGlyph& g : view->glyphs())
            if (g.name == name)
                return g;
        throw std::runtime_error(std::string("no shape for ") + name);
    }
    // The projected point is rounded to a whole pixel by toPoint.
    QPoint onScreen(const Vector3d& p) const { return view->camera().project(p).toPoint(); }

    // A press, moves in steps and a release, as a hand drags.
    void drag(QPoint from, QPoint to, Qt::MouseButton button,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The first of the four moves goes a quarter of the way and the fourth reaches the end
        // point. The moves carry no button of their own, but the pressed button is held in their
        // buttons mask.
        send(QEvent::MouseButtonPress, from, button, button, modifiers);
        for (int step = 1; step <= 4; ++step)
            send(QEvent::MouseMove, from + (to - from) * step / 4, Qt::NoButton, button, modifiers);
        send(QEvent::MouseButtonRelease, to, button, Qt::NoButton, modifiers);
    }
    void send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers) {
        // The global position is mapped from the view, so handlers that read either position get
        // consistent values.
        QMouseEvent e(type, at, view->mapToGlobal(at), button, buttons, modifiers);
        QApplication::sendEvent(view, &e);
    }
    void wheel(QPoint at, int notches) {
        // Each notch is 120 angle units of vertical wheel movement; the pixel delta is left empty.
        QWheelEvent e(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &e);
    }

    // Whether a pixel of that colour shows within a few pixels of the point.
    bool colourNear(QPoint at, const std::function<bool(QColor)>& wanted) {
        // The grab shows what is currently drawn. A 7-by-7 square around the point is searched,
        // and pixels outside the image are skipped.
        const QImage image = view->grab().toImage();
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                const QPoint p = at + QPoint(dx, dy);
                if (image.rect().contains(p) && wanted(image.pixelColor(p)))
                    return true;
            }
        return false;
    }

    // Members are built in declaration order, so the environment and the temporary folder already
    // exist when the window opens its files in that folder.
    test::AgentTestEnvironment environment;
    QTemporaryDir folder;
    DemoWindow window{folder.filePath("demo.ini"), folder.filePath("program.ini").toStdString()};
    PartView* view = nullptr;
    QTreeWidget* list = nullptr;
};

// This colour range marks the highlighted feature.
bool orange(QColor c) {
    return c.red() > 220 && c.green() > 70 && c.green() < 140 && c.blue() < 60;
}
// This colour range marks a feature out of tolerance.
bool red(QColor c) {
    return c.red() > 170 && c.green() < 70 && c.blue() < 70;
}

}  // namespace

TEST_F(PartViewTest, clickPicksTheFeatureTheListFollowsAndTheListSelectsInTheView) {
    // The part's features are all drawn, each probed point too.
    EXPECT_EQ(view->glyphs().size(), window.model()->features.size());
    // This is a point on the first drawn line of CIR2. Clicking it selects CIR2 in both the list
    // and the view and turns it orange.
    const QPoint ring = onScreen(glyph("CIR2").lines.front()[16]);
    EXPECT_FALSE(colourNear(ring, orange));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, ring);
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(list->currentItem()->text(0), "CIR2");
    EXPECT_EQ(view->selected(), "CIR2");
    EXPECT_TRUE(colourNear(ring, orange));

    // A click on the empty background picks nothing.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(3, view->height() - 3));
    EXPECT_EQ(list->currentItem(), nullptr);
    EXPECT_TRUE(view->selected().isEmpty());

    // Choosing a row of the list highlights its feature.
    QTreeWidgetItem* row = list->findItems("CYL1", Qt::MatchExactly, 0).value(0);
    ASSERT_NE(row, nullptr);
    list->scrollToItem(row);
    const QRect rowRect = list->visualItemRect(row);
    // The click lands 30 pixels into the row, on the row itself, so it changes the list's current
    // item.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(rowRect.left() + 30, rowRect.center().y()));
    EXPECT_EQ(list->currentItem(), row);
    EXPECT_EQ(view->selected(), "CYL1");
    EXPECT_TRUE(colourNear(onScreen(glyph("CYL1").lines.front()[0]), orange));
}

TEST_F(PartViewTest, dragTurnsShiftOrMiddleDragMovesWheelZoomsAboutThePointer) {
    const QPoint centre = view->rect().center();
    const double azimuth = view->camera().azimuth(), elevation = view->camera().elevation();
    const QString selected = view->selected();
    // A plain left drag turns the camera: 50 pixels right lowers the azimuth by 50 steps and 20
    // down raises the elevation by 20 steps.
    drag(centre, centre + QPoint(50, 20), Qt::LeftButton);
    EXPECT_NEAR(view->camera().azimuth(), azimuth - 50 * ViewCamera::DegreesPerPixel, 1e-9);
    EXPECT_NEAR(view->camera().elevation(), elevation + 20 * ViewCamera::DegreesPerPixel, 1e-9);
    EXPECT_EQ(view->selected(), selected);  // a drag picks nothing

    const Vector3d corner(120, 0, 30);
    // Shift-left and middle drags both pan. The azimuth stays as it was and the corner's
    // projection moves exactly by the drag, (-30, 12).
    for (auto [button, modifiers] :
         {std::pair{Qt::LeftButton, Qt::ShiftModifier}, {Qt::MiddleButton, Qt::NoModifier}}) {
        const QPointF before = view->camera().project(corner);
        const double turned = view->camera().azimuth();
        drag(centre, centre + QPoint(-30, 12), button, modifiers);
        EXPECT_EQ(view->camera().azimuth(), turned);
        EXPECT_NEAR((view->camera().project(corner) - before - QPointF(-30, 12)).manhattanLength(),
                    0, 1e-6);
    }

    const QPoint pointer = onScreen(corner);
    const double scale = view->camera().scale();
    // Two notches are expected to multiply the scale by 1.44, with the point under the pointer
    // staying within 1.5 pixels.
    wheel(pointer, 2);
    EXPECT_NEAR(view->camera().scale(), scale * 1.44, 1e-9);
    EXPECT_NEAR((view->camera().project(corner) - QPointF(pointer)).manhattanLength(), 0, 1.5);

    // A touchpad's pinch zooms about the fingers too.
    QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2,
                              pointer, pointer, view->mapToGlobal(pointer), 0.5, QPointF());
    QApplication::sendEvent(view, &pinch);
    // A pinch of 0.5 is expected to multiply the scale by 1.5, again about the pointer.
    EXPECT_NEAR(view->camera().scale(), scale * 1.44 * 1.5, 1e-9);
    EXPECT_NEAR((view->camera().project(corner) - QPointF(pointer)).manhattanLength(), 0, 1.5);
}

TEST_F(PartViewTest, largeFormatGrowsTheFitButtonWithinTheView) {
    auto* fit = view->findChild<QPushButton*>("cmdFitView");
    // qWait(0) lets the queued events run, so the layout for large format is in place before the
    // button is measured.
    QTest::mouseClick(window.findChild<QCheckBox*>("chkLargeFormat"), Qt::LeftButton);
    QTest::qWait(0);
    EXPECT_GE(fit->height(), 44);
    EXPECT_GE(fit->width(), fit->sizeHint().width());  // its larger caption fits
    EXPECT_TRUE(view->rect().contains(fit->geometry()));
}

TEST_F(PartViewTest, fitKeyAndFitButtonBringEveryShapeBackIntoView) {
    // Probed points join the view as the list grows.
    const size_t before = view->glyphs().size();
    auto* element = window.findChild<QComboBox*>("cboElement");
    element->setCurrentIndex(element->findText("Boss"));
    QTest::mouseClick(window.findChild<QPushButton*>("cmdProbe"), Qt::LeftButton);
    // Probing the Boss element adds exactly one glyph per newly probed point.
    EXPECT_EQ(view->glyphs().size(), before + window.lastProbed().size());

    auto allInside = [&] {
        for (const FeatureGlyph& g : view->glyphs())
            for (const Vector3d& p : g.vertices())
                if (!QRectF(view->rect()).contains(view->camera().project(p)))
                    return false;
        return true;
    };
    EXPECT_TRUE(allInside());
    std::function<void()> fits[] = {
        [&] { QTest::keyClick(view, Qt::Key_F); },
        [&] { QTest::mouseClick(view->findChild<QPushButton*>("cmdFitView"), Qt::LeftButton); }};
    for (const auto& fit : fits) {
        // Zooming in six notches off centre and then panning 80 pixels must push some shape out;
        // the ASSERT ensures each fit has something to bring back.
        wheel(view->rect().center() + QPoint(40, 10), 6);
        drag(view->rect().center(), view->rect().center() + QPoint(80, 0), Qt::MiddleButton);
        ASSERT_FALSE(allInside());
        // The focus is set so that the F key reaches the view.
        view->setFocus();
        fit();
        EXPECT_TRUE(allInside());
    }
}

TEST_F(PartViewTest, aFeatureOutOfItsToleranceShowsRed) {
    // The report set a nominal 0.1 mm off the bore's X with 0.05 mm either way.
    Feature& bore = *std::find_if(window.model()->features.begin(), window.model()->features.end(),
                                  [](const Feature& f) { return f.name == "CIR1"; });
    using C = ReportTable::Column;
    // Row 2 gets the bore's X as its actual value and X + 0.1 as the nominal. The 0.1 deviation
    // exceeds the 0.05 allowed either way.
    bore.report.at(2, C::Actual) = bore.geometry.position[0];
    bore.report.at(2, C::Nominal) = bore.geometry.position[0] + 0.1;
    bore.report.at(2, C::Plus) = bore.report.at(2, C::Minus) = 0.05;
    bore.report.computeDeviation(2, false);
    const QPoint ring = onScreen(glyph("CIR1").lines.front()[48]);
    // The colour is checked before refresh to show that the change is not drawn until refresh is
    // called.
    EXPECT_FALSE(colourNear(ring, red));
    view->refresh();
    EXPECT_EQ(view->toleranceState("CIR1"), ToleranceState::Out);
    EXPECT_TRUE(colourNear(ring, red));
}
