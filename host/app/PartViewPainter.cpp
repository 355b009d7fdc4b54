/*
 * Paints measured features over a rendered part, splitting each glyph's face triangles and line
 * segments by a depth test against the part's raster, so that what the part covers is drawn dashed
 * or faded instead of solid. paintFeatures walks the glyphs and paints each unselected one through
 * paintGlyph and paintLabel. It holds the selected glyph back and paints it last in the highlight
 * colour, so nothing covers it. The list of label boxes is shared across those calls, so each
 * later name steps down past the earlier ones. paintLegend draws the key to the tolerance colours
 * on its own.
 */
#include "PartViewPainter.h"

#include <QPainterPath>
#include <algorithm>

namespace quorbel {

namespace {

// How far below the part's surface a shape may lie and still count as in sight, in mm: the
// part's facets cut corners, and a feature measured on a face lies on it.
constexpr double Slack = 0.3;
constexpr double DotRadius = 2.5;  // pixels
constexpr double PenWidth = 1.4;
constexpr double SelectedPenWidth = 3;

// Two paths per glyph, so the seen and hidden parts can be stroked with different pens.
struct Outline {
    QPainterPath seen;
    QPainterPath hidden;
};

Outline outlineOf(const FeatureGlyph& g, const ViewCamera& camera, const DepthRaster& part) {
    Outline o;
    // Each segment is judged by its midpoint and added as its own subpath, so a polyline passing
    // behind the part breaks cleanly into solid and dashed pieces; a polyline of fewer than two
    // points adds nothing.
    for (const FeatureGlyph::Polyline& line : g.lines)
        for (size_t i = 1; i < line.size(); ++i) {
            QPainterPath& path = part.hides((line[i - 1] + line[i]) / 2, Slack) ? o.hidden : o.seen;
            path.moveTo(camera.project(line[i - 1]));
            path.lineTo(camera.project(line[i]));
        }
    return o;
}

QPainterPath surfaceOf(const FeatureGlyph& g, const ViewCamera& camera, const DepthRaster& part) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    // A triangle is dropped whole when its centroid is hidden, so a partly covered surface is cut
    // along triangle edges.
    for (const FeatureGlyph::Triangle& t : g.faces) {
        if (part.hides((t[0] + t[1] + t[2]) / 3, Slack))
            continue;
        QPolygonF polygon({camera.project(t[0]), camera.project(t[1]), camera.project(t[2])});
        // Wound one way, so that the union of a closed surface fills once.
        const double area = (polygon[1].x() - polygon[0].x()) * (polygon[2].y() - polygon[0].y()) -
                            (polygon[1].y() - polygon[0].y()) * (polygon[2].x() - polygon[0].x());
        // The cross product of the projected edges is twice the signed area: (0,0),(10,0),(0,10)
        // gives 10·10 − 0·0 = 100 and is kept, while the same corners in the other order give −100
        // and are swapped.
        if (area < 0)
            std::swap(polygon[1], polygon[2]);
        path.addPolygon(polygon);
        path.closeSubpath();
    }
    return path;
}

void paintGlyph(QPainter& p, const FeatureGlyph& g, const ViewCamera& camera,
                const DepthRaster& part, QColor colour, bool selected) {
    // A glyph with neither lines nor faces is a bare point and gets the full dot radius; points on
    // a shape get 0.7 of it.
    const bool point = g.lines.empty() && g.faces.empty();
    // The fill comes first so outlines and dots stay on top of it; a selected surface is filled
    // with alpha 80 instead of 28.
    if (!g.faces.empty()) {
        QColor fill = colour;
        fill.setAlpha(selected ? 80 : 28);
        p.fillPath(surfaceOf(g, camera, part), fill);
    }
    const Outline o = outlineOf(g, camera, part);
    const double width = selected ? SelectedPenWidth : PenWidth;
    if (selected) {
        // A light halo sets the highlight off from the shapes behind it.
        p.strokePath(o.seen, QPen(QColor(255, 255, 255, 200), width + 3, Qt::SolidLine,
                                  Qt::RoundCap, Qt::RoundJoin));
    }
    p.strokePath(o.seen, QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QColor faded = colour;
    faded.setAlpha(selected ? 200 : 110);
    // Hidden segments get a dashed pen at 0.8 of the width in the more transparent colour, and no
    // halo.
    p.strokePath(o.hidden, QPen(faded, width * 0.8, Qt::DashLine));
    for (const Eigen::Vector3d& at : g.points) {
        const bool seen = !part.hides(at, Slack);
        // A bare point is 2.5 px and a point on a shape 1.75 px; selected, they become 4.5 and
        // 3.15 px.
        const double r = (point ? DotRadius : DotRadius * 0.7) * (selected ? 1.8 : 1);
        // The pen and brush set here stay on the painter after return; only a selected dot gets a
        // white rim.
        p.setPen(selected ? QPen(Qt::white, 1.5) : Qt::NoPen);
        p.setBrush(seen ? colour : faded);
        p.drawEllipse(camera.project(at), r, r);
    }
}

// A name beside its shape, moved down past the names already placed there.
void paintLabel(QPainter& p, const FeatureGlyph& g, const ViewCamera& camera, QColor colour,
                bool selected, std::vector<QRectF>& placed) {
    QFont font = p.font();
    font.setBold(selected);
    p.setFont(font);
    const QString text = QString::fromStdString(g.name);
    // The bounding rectangle is taken relative to the baseline point 5 px right of and above the
    // anchor, then widened 2 px on each side.
    QPointF at = camera.project(g.anchor) + QPointF(5, -5);
    QRectF box = p.fontMetrics().boundingRect(text).toRectF().translated(at).adjusted(-2, 0, 2, 0);
    // At most four steps of one box height down; if the box still overlaps after that, it is drawn
    // there anyway and still recorded.
    for (int tries = 0; tries < 4; ++tries) {
        if (std::none_of(placed.begin(), placed.end(),
                         [&](const QRectF& r) { return r.intersects(box); }))
            break;
        at.ry() += box.height();
        box.translate(0, box.height());
    }
    placed.push_back(box);
    if (selected)
        p.fillRect(box, QColor(255, 255, 255, 220));
    // darker(100) leaves the colour as it is, so only unselected names are darkened.
    p.setPen(colour.darker(selected ? 100 : 130));
    p.drawText(at, text);
}

}  // namespace

QColor featureColour(ToleranceState state, bool point) {
    switch (state) {
        case ToleranceState::Within:
            return QColor(25, 150, 60);
        case ToleranceState::Near:
            return QColor(215, 165, 0);
        case ToleranceState::Out:
            return QColor(210, 30, 30);
        case ToleranceState::None:
            break;
    }
    // ToleranceState::None falls through to a colour chosen only by whether the glyph is a point.
    return point ? QColor(45, 45, 55) : QColor(25, 90, 200);
}

QColor highlightColour() {
    return QColor(255, 105, 0);
}

void paintFeatures(QPainter& p, const ViewCamera& camera, const DepthRaster& part,
                   const std::vector<FeatureGlyph>& glyphs,
                   const std::vector<ToleranceState>& states, const QString& selected) {
    p.setRenderHint(QPainter::Antialiasing);
    // If several glyphs carry the selected name, each is skipped, and only the last one met, the
    // lowest index, is painted highlighted.
    const FeatureGlyph* chosen = nullptr;
    std::vector<QRectF> placed;
    // The oldest first, so that the newest lie on top.
    for (size_t i = glyphs.size(); i-- > 0;) {
        const FeatureGlyph& g = glyphs[i];
        if (QString::fromStdString(g.name) == selected) {
            chosen = &g;
            continue;
        }
        // states is read at the glyph's index, so it needs an entry for every glyph; glyphs of
        // type 1 take the point colour and get no label.
        const QColor colour = featureColour(states[i], g.type == 1);
        paintGlyph(p, g, camera, part, colour, false);
        if (g.type != 1)
            paintLabel(p, g, camera, colour, false, placed);
    }
    // The selected label is placed after all the others, so it is the one moved out of their way.
    if (chosen) {
        paintGlyph(p, *chosen, camera, part, highlightColour(), true);
        paintLabel(p, *chosen, camera, highlightColour(), true, placed);
    }
}

void paintLegend(QPainter& p, const QRect& area, const std::vector<ToleranceState>& states) {
    // An empty list, or one in which no feature has a tolerance, draws nothing.
    if (std::none_of(states.begin(), states.end(),
                     [](ToleranceState s) { return s != ToleranceState::None; }))
        return;
    const std::pair<ToleranceState, const char*> entries[] = {
        {ToleranceState::Within, "within tolerance"},
        {ToleranceState::Near, "near the limit"},
        {ToleranceState::Out, "out of tolerance"}};
    const int line = p.fontMetrics().height() + 2;
    // The three entries stack downward from three lines above the bottom edge. The 18 px right
    // margin holds the 10 px swatch and its gap, so the text ends 3 px inside the edge.
    int y = area.bottom() - line * 3;
    for (const auto& [state, text] : entries) {
        const QString label(text);
        const int x = area.right() - p.fontMetrics().horizontalAdvance(label) - 18;
        p.fillRect(QRect(x, y + 3, 10, 10), featureColour(state, false));
        p.setPen(QColor(40, 40, 40));
        p.drawText(QPoint(x + 15, y + line - 5), label);
        y += line;
    }
}

}  // namespace quorbel
