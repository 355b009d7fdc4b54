#pragma once

#include <QElapsedTimer>
#include <QTest>

#include "report/ReportGraph.h"

namespace quorbel::test {

// Waits until the graph has been drawn more than `before` times and no further draw came for a
// while: a window that has just opened may paint more than once (show, activation, layout), and
// a count taken between those paints would blame the next step for them.
inline bool WaitForGraphDrawsToSettle(int before, int quietMs = 150, int timeoutMs = 5000) {
    QElapsedTimer total;
    total.start();
    if (!QTest::qWaitFor([&] { return ReportGraph::DrawCount() > before; }, timeoutMs))
        return false;
    int seen = ReportGraph::DrawCount();
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < quietMs) {
        if (total.elapsed() > timeoutMs)
            return false;
        QTest::qWait(10);
        if (ReportGraph::DrawCount() != seen) {
            seen = ReportGraph::DrawCount();
            quiet.restart();
        }
    }
    return true;
}

}  // namespace quorbel::test
