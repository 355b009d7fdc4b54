#pragma once

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <functional>

namespace quorbel {

// The graph preview: no image of its own; every paint asks the graph library to draw anew.
// Mouse and keyboard input are off.
class GraphArea : public QWidget {
  public:
    using Drawer = std::function<void(QImage&)>;
    explicit GraphArea(QWidget* parent) : QWidget(parent) {
        setEnabled(false);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void setDrawer(Drawer drawer) { drawer_ = std::move(drawer); }
    // Clears the area and draws at once (after a full refresh). Errors reach the caller.
    void clearAndDraw() {
        image_ = QImage(size(), QImage::Format_ARGB32);
        image_.fill(palette().color(QPalette::Window));
        if (drawer_)
            drawer_(image_);
        painted_ = true;
        repaint();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (image_.size() != size()) {
            image_ = QImage(size(), QImage::Format_ARGB32);
            image_.fill(palette().color(QPalette::Window));
        }
        // The repaint right after clearAndDraw shows that drawing; any other repaint draws anew.
        if (!painted_ && drawer_) {
            try {
                drawer_(image_);
            } catch (...) {
                // A paint cannot report a failure; the area keeps what it has.
            }
        }
        painted_ = false;
        QPainter(this).drawImage(0, 0, image_);
    }

  private:
    Drawer drawer_;
    QImage image_;
    bool painted_ = false;
};

}  // namespace quorbel
