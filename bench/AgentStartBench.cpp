// An agent's start as the operator sees it: the host creates the sphere agent by its ProgID and
// calls Initialize, and the construction dialog is shown and painted. The baseline, measured in
// the same run and alternating with it round by round, is a bare QDialog holding widgets of the
// same kinds, texts and places as the construction dialog, shown and painted the same way. The
// ratio of the medians is printed last; the target is 2 or less.
//
//   AgentStartBench [rounds]      (default 15; runs offscreen unless QT_QPA_PLATFORM is set)
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "BenchSupport.h"
#include "ReferenceHost.h"
#include "SampleHosts.h"
#include "agent/QuorbelClasses.h"
#include "forms/OffscreenNotices.h"
#include "services/RegEntry.h"
#include "services/RegistryStore.h"

using namespace quorbel;

namespace {

constexpr const char* ProgId = "Quorbel.SphereAgent";
constexpr const char* DialogName = "FormConstructSphere";
constexpr double TargetRatio = 2.0;

// Notes the first paint of a top-level window of a given name.
class PaintWatch : public QObject {
  public:
    explicit PaintWatch(QString name) : name_(std::move(name)) {}
    bool painted = false;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow() && watched->objectName() == name_)
            painted = true;
        return false;
    }

  private:
    QString name_;
};

// Runs `start` and lets events run until the window `name` has been painted; milliseconds.
double timeUntilPainted(const QString& name, const std::function<void()>& start) {
    PaintWatch watch(name);
    qApp->installEventFilter(&watch);
    QElapsedTimer clock;
    clock.start();
    start();
    QDeadlineTimer deadline(10000);
    while (!watch.painted && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    qApp->removeEventFilter(&watch);
    if (!watch.painted) {
        std::fprintf(stderr, "%s was never painted\n", qPrintable(name));
        std::exit(2);
    }
    return ms;
}

void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

QWidget* visibleWindow(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

HostConfig sixPoints() {
    HostConfig config;
    config.features = namedPoints(6);
    return config;
}

// One widget of the real dialog as the baseline copies it: its kind, text, place and whether
// it shows.
struct WidgetCopy {
    enum Kind { Push, Radio, Check, Tool, Label, Edit, Combo, Group, Plain } kind;
    QString text;
    QRect geometry;  // in the window
    bool shown;
};

WidgetCopy::Kind kindOf(const QWidget* w) {
    if (qobject_cast<const QRadioButton*>(w))
        return WidgetCopy::Radio;
    if (qobject_cast<const QCheckBox*>(w))
        return WidgetCopy::Check;
    if (qobject_cast<const QToolButton*>(w))
        return WidgetCopy::Tool;
    if (qobject_cast<const QPushButton*>(w))
        return WidgetCopy::Push;
    if (qobject_cast<const QLabel*>(w))
        return WidgetCopy::Label;
    if (qobject_cast<const QLineEdit*>(w))
        return WidgetCopy::Edit;
    if (qobject_cast<const QComboBox*>(w))
        return WidgetCopy::Combo;
    if (qobject_cast<const QGroupBox*>(w))
        return WidgetCopy::Group;
    return WidgetCopy::Plain;
}

QString textOf(const QWidget* w) {
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w))
        return g->title();
    return {};
}

// The widgets the construction dialog is made of, shown or hidden (Qt's own inner parts left
// out, as a bare dialog makes them itself).
std::vector<WidgetCopy> copyOf(QWidget* dialog) {
    std::vector<WidgetCopy> copies;
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (w->objectName().startsWith(u"qt_"))
            continue;
        copies.push_back({kindOf(w), textOf(w), QRect(w->mapTo(dialog, QPoint(0, 0)), w->size()),
                          w->isVisibleTo(dialog)});
    }
    return copies;
}

QWidget* makeWidget(const WidgetCopy& c, QWidget* parent) {
    switch (c.kind) {
        case WidgetCopy::Push:
            return new QPushButton(c.text, parent);
        case WidgetCopy::Radio:
            return new QRadioButton(c.text, parent);
        case WidgetCopy::Check:
            return new QCheckBox(c.text, parent);
        case WidgetCopy::Tool: {
            auto* b = new QToolButton(parent);
            b->setText(c.text);
            return b;
        }
        case WidgetCopy::Label:
            return new QLabel(c.text, parent);
        case WidgetCopy::Edit:
            return new QLineEdit(c.text, parent);
        case WidgetCopy::Combo:
            return new QComboBox(parent);
        case WidgetCopy::Group:
            return new QGroupBox(c.text, parent);
        case WidgetCopy::Plain:
            break;
    }
    return new QWidget(parent);
}

// Starts the agent on a fresh host until its dialog is painted; the host is ended untimed.
double agentStart(const std::vector<WidgetCopy>* sizeCheck) {
    auto host = std::make_unique<ReferenceHost>(std::make_shared<HostModel>(sixPoints()));
    const double ms = timeUntilPainted(QString::fromLatin1(DialogName), [&] {
        if (!host->startAgent(ProgId, "")) {
            std::fprintf(stderr, "the sphere agent did not start\n");
            std::exit(2);
        }
    });
    if (sizeCheck) {
        QWidget* dialog = visibleWindow(QString::fromLatin1(DialogName));
        if (!dialog || copyOf(dialog).size() != sizeCheck->size()) {
            std::fprintf(stderr, "the construction dialog changed between rounds\n");
            std::exit(2);
        }
    }
    host->callAgent("Terminate");
    host.reset();
    settle();
    return ms;
}

// A bare dialog with the same widgets, made, shown and painted; deleted untimed.
double bareDialog(const std::vector<WidgetCopy>& widgets, QSize size) {
    QDialog* dialog = nullptr;
    const double ms = timeUntilPainted(QStringLiteral("BareDialog"), [&] {
        dialog = new QDialog;
        dialog->setObjectName(QStringLiteral("BareDialog"));
        // Parents first: every widget of the copy lies in the window itself.
        for (const WidgetCopy& c : widgets) {
            QWidget* w = makeWidget(c, dialog);
            w->setGeometry(c.geometry);
            w->setVisible(c.shown);
        }
        dialog->resize(size);
        dialog->show();
    });
    delete dialog;
    settle();
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QuietOffscreenNotices();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;

    QTemporaryDir dir;
    bench::UsePrivateRegistry(dir);
    RegisterQuorbelClasses();

    // The first start loads what every later one shares (fonts, strings, styles); it also
    // tells what the baseline must hold.
    std::vector<WidgetCopy> widgets;
    QSize size;
    {
        auto host = std::make_unique<ReferenceHost>(std::make_shared<HostModel>(sixPoints()));
        if (!host->startAgent(ProgId, "")) {
            std::fprintf(stderr, "the sphere agent did not start\n");
            return 2;
        }
        settle();
        QWidget* dialog = visibleWindow(QString::fromLatin1(DialogName));
        if (!dialog) {
            std::fprintf(stderr, "the sphere agent showed no dialog\n");
            return 2;
        }
        widgets = copyOf(dialog);
        size = dialog->size();
        host->callAgent("Terminate");
        host.reset();
        settle();
    }
    (void)bareDialog(widgets, size);

    const auto shown =
        std::count_if(widgets.begin(), widgets.end(), [](const WidgetCopy& c) { return c.shown; });
    std::printf(
        "Agent start (%s until %s is painted) against a bare dialog with the same %zu "
        "widgets (%td shown), %d rounds\n",
        ProgId, DialogName, widgets.size(), shown, rounds);
    std::printf("%6s %14s %14s %8s\n", "round", "agent ms", "bare ms", "ratio");
    std::vector<double> agentMs, bareMs;
    for (int r = 1; r <= rounds; ++r) {
        agentMs.push_back(agentStart(&widgets));
        bareMs.push_back(bareDialog(widgets, size));
        std::printf("%6d %14.2f %14.2f %8.2f\n", r, agentMs.back(), bareMs.back(),
                    agentMs.back() / bareMs.back());
    }
    const double ratio = bench::Median(agentMs) / bench::Median(bareMs);
    std::printf(
        "median: agent start %.2f ms, bare dialog %.2f ms, ratio %.2f (target %.1f or "
        "less): %s\n",
        bench::Median(agentMs), bench::Median(bareMs), ratio, TargetRatio,
        ratio <= TargetRatio ? "PASS" : "FAIL");
    RegistryStore::reset();
    return ratio <= TargetRatio ? 0 : 1;
}
