// The inspection report of a constructed sphere, opened by the sphere dialog's OK as in a real
// construction, on both pages: nominals and tolerances typed into the grid (the X row out of
// tolerance, in red) and the graph drawn by the graph library. The report runs on a registry
// of its own holding the shipped report defaults, so the user's store is never touched.
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <optional>

#include "ReferenceHost.h"
#include "SampleHosts.h"
#include "automation/ClassRegistry.h"
#include "automation/HostProgIds.h"
#include "automation/MemberTable.h"
#include "forms/FormAdaptor.h"
#include "forms/TypedNumber.h"
#include "gallery/Gallery.h"
#include "report/FormInspectionRpt.h"
#include "services/RegistryStore.h"
#include "tools/RegFile.h"

namespace {

using namespace quorbel;

// The agent as the sphere dialog and its report see it: the host context, and instructions
// that the host completes at once (the dialog reads their status from the host afterwards).
class ReportGalleryAgent : public Dispatch {
  public:
    explicit ReportGalleryAgent(DispatchPtr context) : context_(std::move(context)) {}
    Variant invokeMember(std::string_view member, InvokeKind, std::span<Variant> args) override {
        const std::string name = foldMemberName(member);
        if (name == foldMemberName("Context"))
            return Variant(context_);
        if (name == foldMemberName("InternalSendCommand") && !args.empty()) {
            context_->call("CommandPost", args[0].toString(), false, false);
            return Variant(true);
        }
        return Variant();
    }

  private:
    DispatchPtr context_;
};

// A registry of its own for the report's defaults and records while the report is shown; the
// store the other dialogs use comes back afterwards.
class ReportRegistry {
  public:
    ReportRegistry() {
        if (const char* previous = std::getenv("QUORBEL_REGISTRY"))
            previous_ = previous;
        setenv("QUORBEL_REGISTRY", folder_.filePath("registry.sqlite").toLocal8Bit().constData(),
               1);
        RegistryStore::reset();
        QFile defaults(QStringLiteral(":/settings/report-defaults.reg"));
        if (defaults.open(QIODevice::ReadOnly))
            RegFile::parse(defaults.readAll().toStdString()).apply(*RegistryStore::current());
    }
    ~ReportRegistry() {
        RegistryStore::reset();
        if (previous_)
            setenv("QUORBEL_REGISTRY", previous_->c_str(), 1);
        else
            unsetenv("QUORBEL_REGISTRY");
    }
    std::string filePath(const char* name) const { return folder_.filePath(name).toStdString(); }

  private:
    QTemporaryDir folder_;
    std::optional<std::string> previous_;
};

// Waits until the window is visible and active (offscreen activation is posted), or 2 seconds.
QWidget* waitForActive(const QString& name) {
    QDeadlineTimer deadline(2000);
    while (!deadline.hasExpired()) {
        QWidget* w = gallery::VisibleTopLevel(name);
        if (w && w->isActiveWindow())
            return w;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return nullptr;
}

HostConfig constructedSphere(const ReportRegistry& registry) {
    HostConfig config = sphereFromSixPoints(registry.filePath("program.ini"));
    config.constructedActuals[13] = 0.0032;  // the actual at DA index 13 too
    return config;
}

// The operator types a value into a grid cell, in the operator's number format, and leaves it,
// which commits it to the host.
void enter(QWidget* report, int cell, double value) {
    auto* box = report->findChild<QLineEdit*>(QStringLiteral("txtData(%1)").arg(cell));
    auto* name = report->findChild<QLineEdit*>(QStringLiteral("txtFeatureName"));
    if (!box || !name)
        return;
    box->setFocus();
    box->setText(TypedNumber(value));
    name->setFocus();
    QApplication::processEvents();
}

// What the operator does in the open report: nominals and tolerances for the rows X, Y, Z and
// DI (columns actual, nominal, plus, minus, deviation, out of tolerance), then both pages.
void shootOpenReport(gallery::Shots& shots, QWidget* report) {
    // Nominal, plus and minus tolerance of each row; a minus tolerance of 0 is left as it is.
    const double entries[][3] = {{10, 0.02, 0}, {-5, 0.05, 0}, {25, 0.05, 0}, {25, 0.01, 0.005}};
    for (int row = 0; row < 4; ++row) {
        enter(report, row * 6 + 1, entries[row][0]);
        enter(report, row * 6 + 2, entries[row][1]);
        if (entries[row][2] != 0)
            enter(report, row * 6 + 3, entries[row][2]);
    }
    shots.save(report, QStringLiteral("FormInspectionRpt-Format"));
    if (auto* tabs = report->findChild<QTabBar*>(QStringLiteral("TabStrip1"))) {
        tabs->setCurrentIndex(1);
        QApplication::processEvents();
        shots.save(report, QStringLiteral("FormInspectionRpt-Nominals"));
    }
}

}  // namespace

QUORBEL_GALLERY_SHOTS(FormInspectionRpt) {
    ReportRegistry registry;
    // The host model stays registered for the rest of the run: its context server is what
    // every later dialog's screen scaling asks on wide screens.
    static std::shared_ptr<HostModel> model;
    model = std::make_shared<HostModel>(constructedSphere(registry));
    ReferenceHost host(model);
    DispatchPtr dialog = createObject("FormConstructSphere");
    dialog->call("Start", DispatchPtr(std::make_shared<ReportGalleryAgent>(host.context())),
                 progid::MeasuringAgent, shots.large, shots.large);
    QPointer<QWidget> sphere = waitForActive(QStringLiteral("FormConstructSphere"));
    auto* ok = sphere ? sphere->findChild<QPushButton*>(QStringLiteral("cmdOK")) : nullptr;
    if (!ok || !ok->isEnabled()) {
        shots.problem(QStringLiteral("FormInspectionRpt"),
                      QStringLiteral("the sphere dialog cannot be confirmed"));
    } else {
        // OK opens the report modally; it is photographed and cancelled from inside its loop.
        bool shown = false;
        QTimer::singleShot(0, ok, [&] {
            QWidget* report = waitForActive(QStringLiteral("FormInspectionRpt"));
            if (!report)
                return;
            shown = true;
            shootOpenReport(shots, report);
            if (auto* cancel = report->findChild<QPushButton*>(QStringLiteral("cmdCancel")))
                cancel->click();
        });
        ok->click();
        if (!shown)
            shots.problem(QStringLiteral("FormInspectionRpt"), QStringLiteral("did not open"));
    }
    dialog->call("Terminate");
}
