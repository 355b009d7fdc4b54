/*
 * Draws a report page's deviation chart, one band per row: the characteristic on the left, a bar
 * plot in the middle and the deviation as text on the right. zoneOf turns a row's tolerance
 * columns into a zone. Zone::scaled maps deviations so that the zone's limits sit at −1 and +1.
 * drawBar paints the shaded zone, its limit lines and the deviation bar on that scale, clamped at
 * Reach.
 */
#include "ReportChart.h"

#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "ReportNumberText.h"

namespace quorbel {

namespace {

const QColor ZoneColour(205, 232, 205);
const QColor LimitColour(110, 160, 110);
const QColor InColour(40, 90, 200);
const QColor OutColour(210, 0, 0);
const QColor AxisColour(150, 150, 150);
// The plot reaches half a zone beyond each tolerance limit; a deviation further out is cut
// there and marked with an arrow head.
constexpr double Reach = 1.5;

// The zone's limits as deviations; an empty or inverted range means the row has no zone. Example:
// low −0.1, high 0.3 give a centre of 0.1 and a half-width of 0.2, so deviation 0 maps to −0.5 and
// 0.3 to +1.
struct Zone {
    double low = 0;
    double high = 0;
    bool exists() const { return high > low; }
    // A deviation in zone units: -1 at the lower limit, +1 at the upper.
    double scaled(double v) const { return (v - (low + high) / 2) / ((high - low) / 2); }
};

Zone zoneOf(const ReportLine& line, bool limitTolerancing) {
    const auto& v = line.values;
    const double plus = v[ReportTable::Plus], minus = v[ReportTable::Minus];
    // A plus of 0 or less gives an empty zone here.
    if (line.toleranceOnly)
        return {0, std::max(0.0, plus)};
    // With no tolerance on either side, the row has no zone.
    if (plus == 0 && minus == 0)
        return {};
    // Absolute limits become deviations: nominal 10, lower 9.9 and upper 10.2 give the zone −0.1
    // to 0.2.
    if (limitTolerancing)
        return {minus - v[ReportTable::Nominal], plus - v[ReportTable::Nominal]};
    // The minus tolerance counts downward whatever its sign.
    return {-std::fabs(minus), std::fabs(plus)};
}

// The bar of a row with a tolerance: from where the deviation 0 lies to the deviation.
void drawBar(QPainter& p, const QRectF& plot, const QRectF& row, const Zone& zone, double deviation,
             bool out) {
    // The plot spans −Reach to +Reach, so one zone unit is a third of its width.
    const double unit = plot.width() / (2 * Reach);
    const double centre = plot.center().x();
    const auto x = [&](double t) { return centre + std::clamp(t, -Reach, Reach) * unit; };
    const double band = row.height();
    p.fillRect(
        QRectF(QPointF(x(-1), row.top() + band * 0.15), QPointF(x(1), row.bottom() - band * 0.15)),
        ZoneColour);
    p.setPen(QPen(LimitColour, 0));
    for (double limit : {-1.0, 1.0})
        p.drawLine(QPointF(x(limit), row.top() + band * 0.15),
                   QPointF(x(limit), row.bottom() - band * 0.15));
    const double t = zone.scaled(deviation);
    // The bar starts at deviation 0 on the row's own scale, which lies at the centre only for a
    // symmetric zone.
    const double from = x(zone.scaled(0)), to = x(t);
    const QColor colour = out ? OutColour : InColour;
    p.fillRect(QRectF(QPointF(std::min(from, to), row.top() + band * 0.32),
                      QPointF(std::max(from, to), row.bottom() - band * 0.32)),
               colour);
    // When cut, the arrow's tip sits on the plot edge and its back 0.3 of the band height towards
    // the centre.
    if (std::fabs(t) > Reach) {
        const double tip = x(t), back = tip - std::copysign(band * 0.3, t);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPolygon(
            QPolygonF({QPointF(tip, row.center().y()), QPointF(back, row.top() + band * 0.2),
                       QPointF(back, row.bottom() - band * 0.2)}));
        p.setBrush(Qt::NoBrush);
    }
}

}  // namespace

void drawDeviationChart(QPainter& p, const QRectF& area, const std::vector<ReportLine>& lines,
                        bool limitTolerancing, int linearDecimals, int angularDecimals) {
    // save and restore keep these pen, brush and font changes off the caller's painter.
    p.save();
    p.setPen(QPen(AxisColour, 0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(area);
    const double labelWidth = area.width() * 0.12, valueWidth = area.width() * 0.18;
    const QRectF plot = area.adjusted(labelWidth, 0, -valueWidth, 0);
    // Rows share the height equally; with no lines, only the frame and the centre line are drawn.
    const double band = lines.empty() ? 0 : area.height() / double(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const ReportLine& line = lines[i];
        const QRectF row(area.left(), area.top() + band * double(i), area.width(), band);
        const double deviation = line.values[ReportTable::Deviation];
        const Zone zone = zoneOf(line, limitTolerancing);
        // A row without a zone still gets its name and its value.
        if (zone.exists())
            drawBar(p, plot, row, zone, deviation, line.outOfTolerance());
        p.setPen(Qt::black);
        p.drawText(QRectF(row.left(), row.top(), labelWidth * 0.85, band),
                   Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(line.characteristic));
        p.setPen(line.outOfTolerance() ? OutColour : QColor(Qt::black));
        p.drawText(QRectF(plot.right(), row.top(), valueWidth * 0.92, band),
                   Qt::AlignRight | Qt::AlignVCenter,
                   ReportNumberText(deviation, line.angular ? angularDecimals : linearDecimals));
    }
    p.setPen(QPen(AxisColour, 0, Qt::DashLine));
    // The dashed line marks the zone middle, which all rows share on this scale.
    p.drawLine(QPointF(plot.center().x(), area.top()), QPointF(plot.center().x(), area.bottom()));
    p.restore();
}

}  // namespace quorbel
