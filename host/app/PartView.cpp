/*
 * Draws the part in 3D with every feature of the host model over it, and turns mouse, wheel, key
 * and gesture input into changes of the camera. Feature shapes and their tolerance states are
 * built lazily into two lists that share the same order as the model's features. A refresh marks
 * these lists stale, and any later call to glyphs() rebuilds them. The shaded body is rendered
 * into a raster only when the camera or the sampling factor has changed since the last render, and
 * the features are painted on top on every paint. Selection flows both ways between the view and a
 * followed tree list, through select() and the picked signal.
 */
#include "PartView.h"

#include <QAction>
#include <QApplication>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QPushButton>
#include <QTreeWidget>
#include <QWheelEvent>
#include <cmath>

#include "FeaturePick.h"
#include "HostModel.h"
#include "PartViewPainter.h"

namespace quorbel {

namespace {
constexpr double StartAzimuth = 28, StartElevation = 32;  // degrees: front right, from above
constexpr double PickRadius = 8;                          // pixels
constexpr double WheelStep = 1.2;                         // zoom per notch of the wheel
constexpr int Supersample = 2;
const QColor PartColour(178, 186, 198);
}  // namespace

PartView::PartView(std::shared_ptr<const HostModel> model, PartMesh part, QWidget* parent)
    : QWidget(parent), model_(std::move(model)), part_(std::move(part)) {
    setObjectName("picPartView");
    setMinimumSize(240, 200);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events arrive only while a button is held, which is all the drag code
    // needs.
    setMouseTracking(false);
    setToolTip(
        "Drag to turn the part, Shift+drag or the middle button to move it, the wheel "
        "to zoom, F to fit it into the view; a click picks a feature");
    grabGesture(Qt::PinchGesture);
    // Angles in degrees, before any fit; the first resize then fits the view at this orientation.
    camera_.setOrientation(StartAzimuth, StartElevation);

    auto* fitAction = new QAction("Fit to view", this);
    fitAction->setObjectName("actFitView");
    fitAction->setShortcut(Qt::Key_F);
    fitAction->setShortcutContext(Qt::WidgetShortcut);
    connect(fitAction, &QAction::triggered, this, [this] { fitToView(); });
    addAction(fitAction);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // A push button, which the demo's touch mode grows like its other buttons.
    fit_ = new QPushButton(fitAction->text(), this);
    fit_->setObjectName("cmdFitView");
    connect(fit_, &QPushButton::clicked, fitAction, &QAction::trigger);
    fit_->setToolTip("Fit the part and every feature into the view (F)");
    // Clicking the button leaves focus where it was, so the F and Home keys keep reaching the
    // view.
    fit_->setFocusPolicy(Qt::NoFocus);
}

void PartView::follow(QTreeWidget* list) {
    QAbstractItemModel* items = list->model();
    // Only row insertions, removals and resets mark the features stale; edits to existing rows do
    // not.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(items, signal, this, [this] { refresh(); });
    connect(items, &QAbstractItemModel::modelReset, this, [this] { refresh(); });
    connect(list, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { select(item ? item->text(0) : QString()); });
    connect(this, &PartView::picked, list, [list](const QString& name) {
        const QList<QTreeWidgetItem*> found = list->findItems(name, Qt::MatchExactly, 0);
        // A pick that hit nothing (an empty name) or a name missing from the list clears the
        // list's current item.
        if (found.isEmpty()) {
            list->clearSelection();
            list->setCurrentItem(nullptr);
            return;
        }
        // The list then reports its current item back to select(), which returns early because
        // mouseReleaseEvent already set the same name before emitting.
        list->setCurrentItem(found.first());
        list->scrollToItem(found.first());
    });
}

void PartView::select(const QString& name) {
    if (name == selected_)
        return;
    selected_ = name;
    update();
}

void PartView::refresh() {
    stale_ = true;
    update();
}

void PartView::rebuild() {
    glyphs_.clear();
    states_.clear();
    for (const Feature& f : model_->features) {
        glyphs_.push_back(glyphFor(f));
        // Kept at the same index as its glyph, judged from the feature's report under the model's
        // limit-tolerancing setting.
        states_.push_back(toleranceStateOf(f.report, model_->config.limitTolerancing));
    }
    stale_ = false;
}

const std::vector<FeatureGlyph>& PartView::glyphs() {
    if (stale_)
        rebuild();
    return glyphs_;
}

ToleranceState PartView::toleranceState(const QString& name) {
    // Called for its side effect: it rebuilds glyphs_ and states_ if they are stale before the
    // search.
    glyphs();
    for (size_t i = 0; i < glyphs_.size(); ++i)
        if (QString::fromStdString(glyphs_[i].name) == name)
            return states_[i];
    return ToleranceState::None;
}

std::vector<Eigen::Vector3d> PartView::everything() {
    std::vector<Eigen::Vector3d> points = part_.vertices();
    // Feature vertices are included, so the fit also covers features that lie off the body.
    for (const FeatureGlyph& g : glyphs()) {
        const std::vector<Eigen::Vector3d> v = g.vertices();
        points.insert(points.end(), v.begin(), v.end());
    }
    return points;
}

void PartView::fitToView() {
    // The button's corner stays free.
    camera_.fit(everything(), fit_->height() + 12);
    fitted_ = true;
    update();
}

void PartView::placeFitButton() {
    fit_->adjustSize();
    // Top-right corner, 6 px in from the top and right edges.
    fit_->move(width() - fit_->width() - 6, 6);
}

void PartView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    camera_.setViewport(width(), height());
    placeFitButton();
    // Only until the first fit; after that a resize keeps the user's own view.
    if (!fitted_)
        fitToView();
}

void PartView::paintEvent(QPaintEvent*) {
    // Brings glyphs_ and states_ up to date, because the painting below reads the members
    // directly.
    glyphs();
    QPainter p(this);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(238, 242, 248));
    sky.setColorAt(1, QColor(200, 208, 220));
    p.fillRect(rect(), sky);
    // The part is drawn again only when the camera moved; at the screen's resolution while a
    // drag goes on, smooth once it ends.
    const int factor = dragging_ ? 1 : Supersample;
    // renderedFactor_ starts at 0, so the first paint always renders.
    if (!(rendered_ == camera_) || renderedFactor_ != factor) {
        raster_.render(part_, camera_, PartColour, factor);
        rendered_ = camera_;
        renderedFactor_ = factor;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The raster's image is scaled into the widget's rect, whatever resolution the raster was
    // rendered at.
    p.drawImage(rect(), raster_.image());
    paintFeatures(p, camera_, raster_, glyphs_, states_, selected_);
    paintLegend(p, rect().adjusted(8, 8, -8, -8), states_);
    if (hasFocus()) {
        p.setPen(QPen(palette().highlight().color(), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

void PartView::mousePressEvent(QMouseEvent* event) {
    pressedAt_ = lastAt_ = event->position().toPoint();
    dragging_ = false;
    setFocus(Qt::MouseFocusReason);
}

void PartView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Once the pointer has moved the platform's drag distance (Manhattan) from the press, dragging
    // stays on until release.
    if ((at - pressedAt_).manhattanLength() >= QApplication::startDragDistance())
        dragging_ = true;
    if (!dragging_)
        return;
    // lastAt_ starts at the press point, so the first step carries the whole movement since the
    // press.
    const QPointF step = at - lastAt_;
    lastAt_ = at;
    const bool panning =
        (event->buttons() & Qt::MiddleButton) ||
        ((event->buttons() & Qt::LeftButton) && (event->modifiers() & Qt::ShiftModifier));
    // A drag with only the right button sets dragging_ but neither pans nor rotates.
    if (panning)
        camera_.pan(step);
    else if (event->buttons() & Qt::LeftButton)
        camera_.rotate(step);
    update();
}

void PartView::mouseReleaseEvent(QMouseEvent* event) {
    // A release that ends a drag clears dragging_ and repaints, so the next paint renders the
    // raster again at the supersampled factor.
    if (dragging_ || event->button() != Qt::LeftButton) {
        dragging_ = false;
        update();
        return;
    }
    // A plain left click with no drag picks within 8 px of the pointer; a negative index means
    // nothing was hit and gives an empty name.
    const int index = pickFeature(glyphs(), camera_, event->position(), PickRadius);
    const QString name = index < 0 ? QString() : QString::fromStdString(glyphs_[index].name);
    select(name);
    emit picked(name);
}

void PartView::wheelEvent(QWheelEvent* event) {
    // A standard wheel notch is 120, so two notches give a zoom of 1.2^2 = 1.44 and one notch the
    // other way gives 1/1.2, about 0.83.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches != 0) {
        camera_.zoom(std::pow(WheelStep, notches), event->position());
        update();
    }
    event->accept();
}

void PartView::keyPressEvent(QKeyEvent* event) {
    // Home fits too; F is also the fit action's shortcut.
    if (event->key() == Qt::Key_F || event->key() == Qt::Key_Home) {
        fitToView();
        return;
    }
    QWidget::keyPressEvent(event);
}

// A pinch on a touch screen, or a touchpad's zoom gesture.
bool PartView::event(QEvent* event) {
    if (event->type() == QEvent::Gesture) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        // gesture() gives null when the event carries no pinch, so the event falls through to the
        // native-gesture check.
        if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
            camera_.zoom(pinch->scaleFactor(), mapFromGlobal(pinch->centerPoint()));
            update();
            return true;
        }
    }
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The native value is a change in scale, so 0.1 becomes a factor of 1.1 about the
            // gesture's position.
            camera_.zoom(1 + gesture->value(), gesture->position());
            update();
            return true;
        }
    }
    return QWidget::event(event);
}

}  // namespace quorbel
