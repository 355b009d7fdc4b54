#pragma once

#include <QRectF>
#include <vector>

#include "InspectionReport.h"

class QPainter;

namespace quorbel {

// The deviation graph of a report page: a band per row, each on the scale of its own
// tolerance, so that every row reads at a glance: the tolerance zone shaded in the middle, the
// deviation as a bar from where 0 lies, red when the row is out of tolerance and cut with an
// arrow head half a zone beyond the limit; the deviation written beside it. Under limit
// tolerancing the zone runs from the lower to the upper limit, taken relative to the nominal;
// position and form rows run from 0 to their tolerance. A row without tolerance shows its
// deviation as a number only.
void drawDeviationChart(QPainter& painter, const QRectF& area, const std::vector<ReportLine>& lines,
                        bool limitTolerancing, int linearDecimals, int angularDecimals);

}  // namespace quorbel
