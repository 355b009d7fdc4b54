#include "ReportChart.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ReportNumberText.h"

namespace quorbel {

namespace {

const QColor ZoneColour(200, 230, 200);
const QColor InColour(40, 90, 200);
const QColor OutColour(210, 0, 0);
const QColor AxisColour(90, 90, 90);

struct Zone {
    double low = 0;
    double high = 0;
};

Zone zoneOf(const ReportLine& line, bool limitTolerancing) {
    const auto& v = line.values;
    const double plus = v[ReportTable::Plus], minus = v[ReportTable::Minus];
    if (line.toleranceOnly)
        return {0, std::max(0.0, plus)};
    if (plus == 0 && minus == 0)
        return {};
    if (limitTolerancing)
        return {minus - v[ReportTable::Nominal], plus - v[ReportTable::Nominal]};
    return {-std::fabs(minus), std::fabs(plus)};
}

double scaleOf(const std::vector<ReportLine>& lines, bool limitTolerancing) {
    double scale = 0;
    for (const ReportLine& line : lines) {
        const Zone z = zoneOf(line, limitTolerancing);
        scale = std::max({scale, std::fabs(line.values[ReportTable::Deviation]), std::fabs(z.low),
                          std::fabs(z.high)});
    }
    return scale > 0 ? scale * 1.15 : 1;
}

}  // namespace

void drawDeviationChart(QPainter& p, const QRectF& area, const std::vector<ReportLine>& lines,
                        bool limitTolerancing, int linearDecimals, int angularDecimals) {
    p.save();
    p.setPen(QPen(QColor(150, 150, 150), 0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(area);
    if (lines.empty()) {
        p.restore();
        return;
    }
    const double labelWidth = area.width() * 0.12, valueWidth = area.width() * 0.18;
    const QRectF plot = area.adjusted(labelWidth, 0, -valueWidth, 0);
    const double band = area.height() / double(lines.size());
    const double zero = plot.center().x();
    const double unit = plot.width() / 2 / scaleOf(lines, limitTolerancing);
    for (size_t i = 0; i < lines.size(); ++i) {
        const ReportLine& line = lines[i];
        const QRectF row(area.left(), area.top() + band * double(i), area.width(), band);
        const Zone z = zoneOf(line, limitTolerancing);
        if (z.high > z.low)
            p.fillRect(QRectF(zero + z.low * unit, row.top() + band * 0.15, (z.high - z.low) * unit,
                              band * 0.7),
                       ZoneColour);
        const double deviation = line.values[ReportTable::Deviation];
        const double end = zero + deviation * unit;
        p.fillRect(QRectF(QPointF(std::min(zero, end), row.top() + band * 0.3),
                          QPointF(std::max(zero, end), row.bottom() - band * 0.3)),
                   line.outOfTolerance() ? OutColour : InColour);
        p.setPen(Qt::black);
        p.drawText(QRectF(row.left(), row.top(), labelWidth * 0.85, band),
                   Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(line.characteristic));
        p.setPen(line.outOfTolerance() ? OutColour : Qt::black);
        p.drawText(QRectF(plot.right(), row.top(), valueWidth * 0.92, band),
                   Qt::AlignRight | Qt::AlignVCenter,
                   ReportNumberText(deviation, line.angular ? angularDecimals : linearDecimals));
    }
    p.setPen(QPen(AxisColour, 0));
    p.drawLine(QPointF(zero, area.top()), QPointF(zero, area.bottom()));
    p.restore();
}

}  // namespace quorbel
