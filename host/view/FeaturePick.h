#pragma once

#include <QPointF>
#include <vector>

#include "FeatureGlyph.h"
#include "ViewCamera.h"

namespace quorbel {

// The feature a click at `at` picks: the one whose outline or points lie nearest on the
// screen, within `radius` pixels; a click inside a surface picks it as if a few pixels from
// its outline, so that an outline drawn across it still wins. Of features equally near, the
// one nearer the viewer. -1 when none is near enough.
int pickFeature(const std::vector<FeatureGlyph>& glyphs, const ViewCamera& camera, QPointF at,
                double radius);

}  // namespace quorbel
