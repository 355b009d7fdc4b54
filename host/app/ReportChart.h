#pragma once

#include <QRectF>
#include <vector>

#include "InspectionReport.h"

class QPainter;

namespace quorbel {

// The deviation graph of a report page: a band per row with the row's tolerance zone shaded
// around zero and its deviation as a bar, red when the row is out of tolerance, the deviation
// written beside it. Under limit tolerancing the zone runs from the lower to the upper limit,
// taken relative to the nominal. Position and form rows show their deviation from 0.
void drawDeviationChart(QPainter& painter, const QRectF& area, const std::vector<ReportLine>& lines,
                        bool limitTolerancing, int linearDecimals, int angularDecimals);

}  // namespace quorbel
