/*
 * Finds which glyph a screen point picks. hitOf projects each glyph's points, outline segments and
 * face triangles through the camera and offers each one's screen distance and depth to a Hit,
 * which keeps the nearest, counting a click inside a face as a fixed distance. pickFeature then
 * offers each glyph's Hit that lies within the radius to one running best, under the same tie
 * rule, and returns the index of the glyph that last changed it.
 */
#include "FeaturePick.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorbel {

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double Tie = 0.5;  // pixels

struct Hit {
    double distance = Inf;
    double depth = -Inf;  // of the nearest part of the feature there; larger is nearer

    void offer(double d, double z) {
        // A clearly nearer distance always wins; one within Tie wins only by lying nearer the
        // viewer, and then the smaller distance is kept: with a best of 3 px at depth 0, an offer
        // of 3.3 px at depth 5 leaves the distance at 3 and sets the depth to 5.
        if (d < distance - Tie || (d < distance + Tie && z > depth)) {
            distance = std::min(d, distance);
            depth = z;
        }
    }
};

double length(QPointF v) {
    return std::hypot(v.x(), v.y());
}

// Distance of p from the segment ab on the screen, and where along it the foot lies (0 to 1).
double segmentDistance(QPointF p, QPointF a, QPointF b, double& along) {
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    // A zero-length segment measures from a.
    along = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    return length(p - (a + ab * along));
}

// The barycentric weights of p in the screen triangle, or nothing when p lies outside.
bool inside(QPointF p, QPointF a, QPointF b, QPointF c, double w[3]) {
    const double area = (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
    if (std::abs(area) < 1e-9)
        return false;
    w[0] = ((b.x() - p.x()) * (c.y() - p.y()) - (b.y() - p.y()) * (c.x() - p.x())) / area;
    w[1] = ((c.x() - p.x()) * (a.y() - p.y()) - (c.y() - p.y()) * (a.x() - p.x())) / area;
    w[2] = 1 - w[0] - w[1];
    return w[0] >= 0 && w[1] >= 0 && w[2] >= 0;
}

Hit hitOf(const FeatureGlyph& g, const ViewCamera& camera, QPointF at, double insideDistance) {
    Hit hit;
    for (const Eigen::Vector3d& p : g.points)
        hit.offer(length(camera.project(p) - at), camera.depth(p));
    for (const FeatureGlyph::Polyline& line : g.lines)
        for (size_t i = 1; i < line.size(); ++i) {
            double along = 0;
            const double d =
                segmentDistance(at, camera.project(line[i - 1]), camera.project(line[i]), along);
            // The projection is orthographic, so the fraction along the segment on the screen is
            // the same fraction along it in space, which gives the depth at the foot.
            hit.offer(d, camera.depth(line[i - 1] + (line[i] - line[i - 1]) * along));
        }
    for (const FeatureGlyph::Triangle& t : g.faces) {
        double w[3];
        if (inside(at, camera.project(t[0]), camera.project(t[1]), camera.project(t[2]), w))
            hit.offer(insideDistance, camera.depth(w[0] * t[0] + w[1] * t[1] + w[2] * t[2]));
    }
    return hit;
}

}  // namespace

int pickFeature(const std::vector<FeatureGlyph>& glyphs, const ViewCamera& camera, QPointF at,
                double radius) {
    int best = -1;
    Hit bestHit;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Hit hit = hitOf(glyphs[i], camera, at, radius / 2);
        if (hit.distance > radius)
            continue;
        const Hit before = bestHit;
        bestHit.offer(hit.distance, hit.depth);
        // An exact repeat of the best leaves it unchanged, so of identical hits the earlier glyph
        // is kept.
        if (bestHit.distance != before.distance || bestHit.depth != before.depth)
            best = int(i);
    }
    return best;
}

}  // namespace quorbel
