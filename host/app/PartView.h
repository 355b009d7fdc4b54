#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "DepthRaster.h"
#include "FeatureGlyph.h"
#include "PartMesh.h"
#include "ToleranceState.h"
#include "ViewCamera.h"

class QTreeWidget;
class QPushButton;

namespace quorbel {

class HostModel;

// The part in 3D: its body, and every feature of the host's list drawn as its shape over it
// (probed points as dots), the selected one highlighted, each coloured by how its deviations
// stand against the tolerances its report set. A drag turns the part, a drag with Shift or
// the middle button moves it, the wheel or a pinch zooms about the pointer, F or the Fit
// button fits everything into the view, and a click picks the feature under the pointer.
class PartView : public QWidget {
    Q_OBJECT

  public:
    PartView(std::shared_ptr<const HostModel> model, PartMesh part, QWidget* parent = nullptr);

    // Keeps the view in step with the feature list (first column: the feature's name): it
    // redraws when the list changes, highlights the list's current feature, and a feature
    // picked in the view becomes the list's current one.
    void follow(QTreeWidget* list);

    void select(const QString& name);
    QString selected() const { return selected_; }
    void fitToView();
    // Features are read again at the next drawing.
    void refresh();

    const ViewCamera& camera() const { return camera_; }
    // The shapes drawn, in the order of the host's list; and each one's tolerance state.
    const std::vector<FeatureGlyph>& glyphs();
    ToleranceState toleranceState(const QString& name);

  signals:
    // A click picked this feature, or none (an empty name).
    void picked(const QString& name);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void rebuild();
    void placeFitButton();
    std::vector<Eigen::Vector3d> everything();

    std::shared_ptr<const HostModel> model_;
    PartMesh part_;
    ViewCamera camera_;
    DepthRaster raster_;
    ViewCamera rendered_;  // the camera the raster was drawn with
    int renderedFactor_ = 0;
    std::vector<FeatureGlyph> glyphs_;
    std::vector<ToleranceState> states_;
    bool stale_ = true;
    bool fitted_ = false;
    QString selected_;
    QPushButton* fit_;

    QPoint pressedAt_;
    QPoint lastAt_;
    bool dragging_ = false;
};

}  // namespace quorbel
