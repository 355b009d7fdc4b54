// Opening the inspection report as the operator meets it: the sphere dialog's OK has sent the
// construction, the frame creates the report dialog and calls Invoke, which reads the host's
// report data, sends its 18 "DT " and its "FM 0," instructions, draws the graph and shows the
// window; timed from the report's creation until its first paint has been flushed. The baseline,
// measured in the same run and alternating with it round by round, is one instruction round
// trip of the same agent (its InternalSendCommand until the host's CommandComplete woke it).
// The ratio of the medians is printed last; the target is 25 or less.
//
//   ReportOpenBench [rounds] [round trips per baseline round]   (default 15, 400; offscreen)
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchSupport.h"
#include "ReferenceHost.h"
#include "ReportBench.h"
#include "SampleHosts.h"
#include "agent/QuorbelClasses.h"
#include "automation/ClassRegistry.h"
#include "construct/ConstructionDialogs.h"
#include "forms/FormAdaptor.h"
#include "forms/OffscreenNotices.h"
#include "report/FormInspectionRpt.h"
#include "services/RegEntry.h"
#include "services/RegistryStore.h"
#include "tools/RegFile.h"

using namespace quorbel;
using namespace quorbel::bench;

namespace {

constexpr double TargetRatio = 25.0;

// One instruction round trip of the agent, in microseconds: the mean of `count`.
double roundTrip(const DispatchPtr& agent, int count) {
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i) agent->call("InternalSendCommand", "DT 0", true);
    return static_cast<double>(clock.nsecsElapsed()) / 1e3 / count;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QuietOffscreenNotices();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const int trips = argc > 2 ? std::max(1, std::atoi(argv[2])) : 400;

    QTemporaryDir dir;
    privateRegistry(dir);
    RegisterQuorbelClasses();
    ReportWatch watch;
    int status = 0;
    {
        ReferenceHost host(std::make_shared<HostModel>(
            sphereFromSixPoints(dir.filePath("program.ini").toStdString())));
        if (!host.startAgent("Quorbel.SphereAgent", "")) {
            std::fprintf(stderr, "the sphere agent did not start\n");
            return 2;
        }
        QPointer<QWidget> sphere = visibleWindow(QStringLiteral("FormConstructSphere"));
        if (!sphere) {
            std::fprintf(stderr, "the sphere agent showed no dialog\n");
            return 2;
        }
        // The first report loads what every later one shares (graph library, fonts, styles).
        // Its host traffic is counted: what the report asked of the host while it opened.
        host.model()->calls.clear();
        host.model()->posted.clear();
        reportOpen(watch, sphere);
        size_t instructions = 0;
        for (const PostedInstruction& p : host.model()->posted)
            if (p.text.rfind("DT ", 0) == 0 || p.text.rfind("FM ", 0) == 0)
                ++instructions;
        const size_t hostCalls = host.model()->calls.size();
        roundTrip(host.agent(), trips);

        std::printf(
            "Report opening (creation to first paint) against one instruction round trip, "
            "%d rounds, %d round trips each\n",
            rounds, trips);
        std::printf(
            "host traffic of one report (opening and cancelling): %zu instructions, %zu host "
            "calls in all\n",
            instructions, hostCalls);
        std::printf("%6s %10s %10s %10s %10s %14s %8s\n", "round", "report ms", "create", "prepare",
                    "paint", "round trip us", "ratio");
        std::vector<double> openMs, tripUs, createMs, prepareMs, paintMs;
        for (int r = 1; r <= rounds && sphere; ++r) {
            openMs.push_back(reportOpen(watch, sphere));
            createMs.push_back(watch.createdMs);
            prepareMs.push_back(watch.preparedMs);
            paintMs.push_back(watch.paintedMs);
            tripUs.push_back(roundTrip(host.agent(), trips));
            host.model()->calls.clear();
            host.model()->posted.clear();
            std::printf("%6d %10.3f %10.3f %10.3f %10.3f %14.2f %8.1f\n", r, openMs.back(),
                        createMs.back(), prepareMs.back(), paintMs.back(), tripUs.back(),
                        openMs.back() * 1e3 / tripUs.back());
        }
        std::printf(
            "median phases: create %.3f ms, prepare %.3f ms (%.0f round trips), paint %.3f ms\n",
            bench::Median(createMs), bench::Median(prepareMs),
            bench::Median(prepareMs) * 1e3 / bench::Median(tripUs), bench::Median(paintMs));
        const double ratio = bench::Median(openMs) * 1e3 / bench::Median(tripUs);
        std::printf(
            "median: report %.3f ms, round trip %.2f us, ratio %.1f (target %.0f or less): %s\n",
            bench::Median(openMs), bench::Median(tripUs), ratio, TargetRatio,
            ratio <= TargetRatio ? "PASS" : "FAIL");
        status = ratio <= TargetRatio ? 0 : 1;
        host.callAgent("Terminate");
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RegistryStore::reset();
    return status;
}
