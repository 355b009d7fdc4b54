#include "DemoTour.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <utility>

#include "DemoWindow.h"
#include "PartView.h"
#include "ReportExport.h"
#include "SamplePart.h"
#include "forms/Controls.h"
#include "forms/OperatorInput.h"
#include "select/FeatureTypeCodes.h"

namespace quorbel {

namespace {

// How far a constructed feature may lie from the part's truth, in multiples of the probe
// noise: a fit round a whole bore or boss lands within about the noise, a cap of the dome or
// the apex extrapolated from the cone's short band magnifies it several times.
constexpr double AngleTolerance = 0.05;  // degrees, of a direction or a cone angle
constexpr int TimeoutSeconds = 120;

struct Fit {
    const char* agent;
    const char* dialog;
    const char* element;
    int preselected;   // the newest points the dialog chooses by itself
    double noiseGain;  // position and size tolerance in multiples of the probe noise
};
const Fit Fits[] = {
    {"SphereAgent", "FormConstructSphere", "Dome", 4, 12},
    {"CylinderAgent", "FormConstructCylinder", "Boss", 5, 3},
    {"EllipseAgent", "FormConstructEllipse", "Pocket", 5, 3},
    {"ConeAgent", "FormConstructCone", "Cone seat", 6, 8},
};
// The circle on the fitted cone inherits the cone's uncertainty.
constexpr double CircleNoiseGain = 8;

// The circle taken on the cone just fitted, at a basic radius inside the probed band.
constexpr double CircleRadius = 6;

// The report grid: its rows shown, its six columns, and where nominal and plus tolerance are
// in the column layout of the report defaults (actual, nominal, plus, minus ...).
constexpr int VisibleReportRows = 4;
constexpr int ReportColumns = 6;
constexpr int NominalColumn = 1;
constexpr int PlusColumn = 2;

QWidget* visible(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == name)
            return w;
    return nullptr;
}

void click(QWidget* w) {
    if (w)
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, ClickPoint(w));
}

QJsonArray array(const Vector3& v) {
    return {v[0], v[1], v[2]};
}

QJsonObject describe(const Geometry& g) {
    return {{"position", array(g.position)}, {"direction", array(g.direction)},
            {"diameter", g.diameter},        {"diameter2", g.diameter2},
            {"coneAngle", g.coneAngle},      {"formError", g.formError}};
}

double distance(const Vector3& a, const Vector3& b) {
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

double angleDegrees(const Vector3& a, const Vector3& b) {
    const double c = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    return std::acos(std::min(1.0, std::abs(c))) * 180 / 3.141592653589793;
}

// A step waits until it is ready, then acts; the tour moves on before acting, since an action
// may open a modal dialog whose loop runs the next steps.
struct Step {
    std::function<bool()> ready;
    std::function<void()> act;
};

class Tour {
  public:
    Tour(const QString& folder, const std::string& programInformationFile)
        : folder_(folder), window_(folder + "/settings.ini", programInformationFile) {
        window_.show();
        for (const Fit& fit : Fits) addConstruction(fit);
        addCircleOnCone();
        addRefusal();
        addViewPick();
        steps_.push_back({[this] { return idle(); }, [this] { finish(); }});
    }

    int run() {
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [this] { tick(); });
        poll.start(50);
        QTimer::singleShot(TimeoutSeconds * 1000, [this] {
            failures_ << QString("the tour did not finish within %1 s").arg(TimeoutSeconds);
            finish();
        });
        return QApplication::exec();
    }

  private:
    bool idle() const { return window_.findChild<QPushButton*>("cmdProbe")->isEnabled(); }

    void tick() {
        // The action runs from a timer of its own: Qt never fires a timer again while its
        // handler runs, and an action may wait in a modal dialog's loop for the next steps.
        if (!acting_ && next_ < steps_.size() && steps_[next_].ready()) {
            const Step& s = steps_[next_++];
            acting_ = true;
            QTimer::singleShot(0, [this, act = s.act] {
                acting_ = false;
                act();
            });
        }
    }

    void picture(QWidget* w, const QString& name) {
        const QString file = QString("%1-%2.png").arg(++pictures_, 2, 10, QChar('0')).arg(name);
        w->grab().save(folder_ + "/" + file);
    }

    void probe(const char* element) {
        auto* combo = window_.findChild<QComboBox*>("cboElement");
        combo->setCurrentIndex(combo->findText(element));
        click(window_.findChild<QPushButton*>("cmdProbe"));
    }

    void addConstruction(const Fit& fit) {
        steps_.push_back({[this] { return idle(); },
                          [this, fit] {
                              probe(fit.element);
                              click(window_.findChild<QPushButton*>(QString("cmd") + fit.agent));
                          }});
        steps_.push_back({[fit] { return visible(fit.dialog) != nullptr; },
                          [this, fit] {
                              QWidget* d = visible(fit.dialog);
                              picture(d, fit.dialog);
                              click(FindControl<QWidget>(d, "cmdFeature", 0));
                          }});
        steps_.push_back({[] { return visible("FormSelectFeature") != nullptr; },
                          [this, fit] { chooseProbed(fit); }});
        steps_.push_back({[fit] { return !visible("FormSelectFeature") && visible(fit.dialog); },
                          [this, fit] {
                              QWidget* d = visible(fit.dialog);
                              picture(d, QString(fit.dialog) + "-chosen");
                              click(d->findChild<QWidget*>("cmdOK"));
                          }});
        steps_.push_back({[] { return visible("FormInspectionRpt") != nullptr; },
                          [this, fit] {
                              QWidget* report = visible("FormInspectionRpt");
                              const PartElement& e = *SamplePart::element(fit.element);
                              // A cylinder's position is any point of its axis.
                              enterNominals(report, e.truth, fit.noiseGain, e.fitType == 10);
                              picture(report, QString("FormInspectionRpt-") + fit.agent);
                              click(report->findChild<QWidget*>("cmdOK"));
                          }});
        steps_.push_back({[this] { return idle(); }, [this, fit] { check(fit); }});
    }

    // Types the part's true geometry into the report as nominals of the rows shown, with the
    // tolerance the tour checks against, as an operator enters a drawing's values: the report
    // then prints each deviation against its tolerance.
    void enterNominals(QWidget* report, const Geometry& truth, double noiseGain, bool axisFree) {
        const double tolerance = noiseGain * SamplePart::ProbeNoise;
        const std::map<QString, std::pair<double, double>> nominals{
            {"X", {truth.position[0], tolerance}}, {"Y", {truth.position[1], tolerance}},
            {"Z", {truth.position[2], tolerance}}, {"DI", {truth.diameter, tolerance}},
            {"MR", {truth.diameter2, tolerance}},  {"AN", {truth.coneAngle, AngleTolerance}}};
        for (int row = 0; row < VisibleReportRows; ++row) {
            const QString name = FindControl<QLineEdit>(report, "txtRowTitle", row)
                                     ->text()
                                     .remove(':')
                                     .trimmed();  // "X:"
            const auto entry = nominals.find(name);
            if (entry == nominals.end() || (axisFree && name == "Z"))
                continue;
            typeCell(report, row * ReportColumns + NominalColumn, entry->second.first);
            typeCell(report, row * ReportColumns + PlusColumn, entry->second.second);
        }
        // Leaving the last cell commits it.
        click(report->findChild<QWidget*>("txtFeatureName"));
    }

    static void typeCell(QWidget* report, int cell, double value) {
        auto* field = FindControl<QLineEdit>(report, "txtData", cell);
        click(field);  // selects the whole text, which typing replaces
        QTest::keyClicks(field, QLocale().toString(value, 'f', 4));
    }

    // Adds the older probed points to the newest ones the dialog chose by itself.
    void chooseProbed(const Fit& fit) {
        QWidget* select = visible("FormSelectFeature");
        auto* list = select->findChild<QAbstractItemView*>("lvFeatures");
        const std::vector<std::string>& probed = window_.lastProbed();
        for (size_t i = 0; i + fit.preselected < probed.size(); ++i) {
            const QModelIndexList found =
                list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                                     QString::fromStdString(probed[i]), 1, Qt::MatchExactly);
            if (found.isEmpty()) {
                failures_ << QString("%1 is not in the feature selection").arg(probed[i].c_str());
                continue;
            }
            list->scrollTo(found.first());
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                              list->visualRect(found.first()).center());
        }
        picture(select, "FormSelectFeature");
        click(select->findChild<QWidget*>("cmdOK"));
    }

    void check(const Fit& fit) {
        const HostModel& m = *window_.model();
        const PartElement& e = *SamplePart::element(fit.element);
        QJsonObject entry{
            {"construction", fit.agent}, {"element", fit.element}, {"truth", describe(e.truth)}};
        const Feature& f = m.features.front();
        // Inner or outer as the element is: the dome and the boss outer, the others inner.
        if (f.type != SamplePart().codeFor(e.fitType, e.truth)) {
            failures_ << QString("%1 built no feature").arg(fit.agent);
            constructions_.append(entry);
            return;
        }
        const Geometry& g = f.geometry;
        // A cone's diameter depends on the height it is taken at; its angle and apex do not.
        const bool cone = e.fitType == 13;
        const double position = distance(g.position, e.truth.position);
        const double size = cone ? std::abs(g.coneAngle - e.truth.coneAngle)
                                 : std::abs(g.diameter - e.truth.diameter);
        // A sphere's direction only points to where its points were taken.
        const double tilt = e.fitType == 7 ? 0 : angleDegrees(g.direction, e.truth.direction);
        entry["feature"] = QString::fromStdString(f.name);
        entry["geometry"] = describe(g);
        entry["positionError"] = position;
        entry[cone ? "angleError" : "diameterError"] = size;
        entry["directionError"] = tilt;
        // The cylinder's position is any point of its axis: compare across the axis only.
        const bool onAxis = e.fitType == 10;
        const double tolerance = fit.noiseGain * SamplePart::ProbeNoise;
        entry["tolerance"] = tolerance;
        const bool ok = (onAxis || position < tolerance) &&
                        size < (cone ? AngleTolerance : tolerance) && tilt < AngleTolerance;
        entry["withinNoise"] = ok;
        if (!ok)
            failures_
                << QString("%1 lies too far from the part's %2").arg(f.name.c_str(), fit.element);
        constructions_.append(entry);
    }

    // A circle on the newest cone, the one the tour has just fitted, at a typed basic radius.
    void addCircleOnCone() {
        steps_.push_back({[this] { return idle(); },
                          [this] { click(window_.findChild<QPushButton*>("cmdCircleAgent")); }});
        steps_.push_back(
            {[] { return visible("FormConstructCircle") != nullptr; },
             [this] {
                 QWidget* d = visible("FormConstructCircle");
                 picture(d, "FormConstructCircle");
                 auto* bar = d->findChild<QToolBar*>("tbGallery");
                 click(bar->widgetForAction(bar->findChild<QAction*>("CircleConeRadius")));
                 auto* value = FindControl<QLineEdit>(d, "txtFeature", 1);
                 value->setFocus();
                 QTest::keyClicks(value, QLocale().toString(CircleRadius));
                 picture(d, "FormConstructCircle-radius");
                 click(d->findChild<QWidget*>("cmdOK"));
             }});
        steps_.push_back({[] { return visible("FormInspectionRpt") != nullptr; },
                          [this] {
                              QWidget* report = visible("FormInspectionRpt");
                              enterNominals(report, coneCircle(), CircleNoiseGain, false);
                              picture(report, "FormInspectionRpt-CircleAgent");
                              click(report->findChild<QWidget*>("cmdOK"));
                          }});
        steps_.push_back({[this] { return idle(); }, [this] { checkCircle(); }});
    }

    // The circle of the basic radius on the part's cone seat.
    static Geometry coneCircle() {
        const Geometry& cone = SamplePart::element("Cone seat")->truth;
        Geometry truth;
        const double height = CircleRadius / std::tan(cone.coneAngle / 2 * 3.141592653589793 / 180);
        for (int i = 0; i < 3; ++i)
            truth.position[i] = cone.position[i] + cone.direction[i] * height;
        truth.direction = cone.direction;
        truth.diameter = 2 * CircleRadius;
        return truth;
    }

    // The circle lies where the part's cone has that radius.
    void checkCircle() {
        const HostModel& m = *window_.model();
        const Geometry truth = coneCircle();
        QJsonObject entry{{"construction", "CircleAgent"},
                          {"element", "Cone seat"},
                          {"basicRadius", CircleRadius},
                          {"truth", describe(truth)}};
        const Feature& f = m.features.front();
        if (f.type != ftype::CircleInner) {
            failures_ << "CircleAgent built no circle";
            constructions_.append(entry);
            return;
        }
        const Geometry& g = f.geometry;
        const double position = distance(g.position, truth.position);
        const double size = std::abs(g.diameter - truth.diameter);
        const double tilt = angleDegrees(g.direction, truth.direction);
        entry["feature"] = QString::fromStdString(f.name);
        entry["geometry"] = describe(g);
        entry["positionError"] = position;
        entry["diameterError"] = size;
        entry["directionError"] = tilt;
        const double tolerance = CircleNoiseGain * SamplePart::ProbeNoise;
        entry["tolerance"] = tolerance;
        const bool ok = position < tolerance && size < tolerance && tilt < AngleTolerance;
        entry["withinNoise"] = ok;
        if (!ok)
            failures_ << QString("%1 lies too far from the cone seat's circle").arg(f.name.c_str());
        constructions_.append(entry);
    }

    // A sphere through points of the straight front edge: the host refuses it and says why;
    // the dialog comes back, and the operator cancels.
    void addRefusal() {
        steps_.push_back({[this] { return idle(); },
                          [this] {
                              probe("Front edge");
                              refusalFrom_ = window_.model()->posted.size();
                              click(window_.findChild<QPushButton*>("cmdSphereAgent"));
                          }});
        steps_.push_back(
            {[] { return visible("FormConstructSphere") != nullptr; },
             [] { click(visible("FormConstructSphere")->findChild<QWidget*>("cmdOK")); }});
        steps_.push_back(
            {[this] {
                 return refused() && visible("FormConstructSphere") &&
                        window_.findChild<QLabel*>("lblStatus")->text().contains("refused");
             },
             [this] {
                 window_.findChild<QTabWidget*>("tabOutput")->setCurrentIndex(2);
                 picture(&window_, "DemoWindow-refusal");
                 click(visible("FormConstructSphere")->findChild<QWidget*>("cmdCancel"));
             }});
    }

    // A click in the 3D view on the circle taken on the cone selects it in the list too.
    void addViewPick() {
        steps_.push_back({[this] { return idle(); }, [this] { pickInView("_CIRC1"); }});
    }

    void pickInView(const std::string& name) {
        auto* view = window_.findChild<PartView*>("picPartView");
        auto* list = window_.findChild<QTreeWidget*>("lvFeatures");
        for (const FeatureGlyph& g : view->glyphs()) {
            if (g.name != name || g.lines.empty())
                continue;
            // The point of its outline nearest the viewer.
            const auto& ring = g.lines.front();
            const auto nearest = std::max_element(ring.begin(), ring.end(), [&](auto& a, auto& b) {
                return view->camera().depth(a) < view->camera().depth(b);
            });
            QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                              view->camera().project(*nearest).toPoint());
        }
        const QTreeWidgetItem* current = list->currentItem();
        if (!current || current->text(0) != view->selected() || view->selected().isEmpty())
            failures_ << QString("a click in the 3D view on %1 selected nothing in the list")
                             .arg(name.c_str());
    }

    bool refused() const {
        const auto& posted = window_.model()->posted;
        for (size_t i = refusalFrom_; i < posted.size(); ++i)
            if (posted[i].status != 0)
                return true;
        return false;
    }

    void finish() {
        if (finished_)
            return;
        finished_ = true;
        window_.findChild<QTabWidget*>("tabOutput")->setCurrentIndex(1);
        picture(&window_, "DemoWindow");
        const HostModel& m = *window_.model();
        writeReport(m);
        QJsonArray log, program;
        for (const PostedInstruction& p : m.posted)
            log.append(QJsonObject{{"instruction", QString::fromStdString(p.text)},
                                   {"S0", p.status},
                                   {"reason", QString::fromStdString(p.reason)},
                                   {"did", QString::fromStdString(p.did)}});
        for (const std::vector<Variant>& list : m.accumulators) {
            QJsonArray instructions;
            for (const Variant& v : list) instructions.append(QString::fromStdString(v.toString()));
            program.append(instructions);
        }
        QJsonObject transcript{{"seed", int(SamplePart::DefaultSeed)},
                               {"probeNoise", SamplePart::ProbeNoise},
                               {"constructions", constructions_},
                               {"partProgram", program},
                               {"instructionLog", log},
                               {"failures", QJsonArray::fromStringList(failures_)}};
        QFile out(folder_ + "/transcript.json");
        if (out.open(QIODevice::WriteOnly))
            out.write(QJsonDocument(transcript).toJson());
        for (const QString& f : failures_) std::fprintf(stderr, "demo: %s\n", qPrintable(f));
        QApplication::exit(failures_.isEmpty() ? 0 : 1);
    }

    // The printed report of every construction and its table, as the File menu exports them.
    void writeReport(const HostModel& m) {
        for (const auto& [kind, name] : {std::pair(ReportFileKind::Pdf, "inspection-report.pdf"),
                                         std::pair(ReportFileKind::Csv, "inspection-report.csv")}) {
            const QString error = ExportInspectionReport(m, kind, folder_ + "/" + name);
            if (!error.isEmpty())
                failures_ << error;
        }
    }

    QString folder_;
    DemoWindow window_;
    std::vector<Step> steps_;
    size_t next_ = 0;
    bool acting_ = false;  // an action is queued and has not started yet
    int pictures_ = 0;
    size_t refusalFrom_ = 0;
    bool finished_ = false;
    QJsonArray constructions_;
    QStringList failures_;
};

}  // namespace

int RunDemoTour(const QString& folder, const std::string& programInformationFile) {
    QDir().mkpath(folder);
    Tour tour(folder, programInformationFile);
    return tour.run();
}

}  // namespace quorbel
