#pragma once

#include <QColor>
#include <QPainter>
#include <QString>
#include <vector>

#include "DepthRaster.h"
#include "FeatureGlyph.h"
#include "ToleranceState.h"
#include "ViewCamera.h"

namespace quorbel {

// The colours of the view: a feature as its tolerance state has it, the highlight.
QColor featureColour(ToleranceState state, bool point);
QColor highlightColour();

// Draws the features over the part's image: each outline solid where the part leaves it in
// sight and dashed where the part hides it, surfaces lightly filled, points as dots, names
// beside the shapes; the selected feature last, thick, in the highlight colour.
void paintFeatures(QPainter& painter, const ViewCamera& camera, const DepthRaster& part,
                   const std::vector<FeatureGlyph>& glyphs,
                   const std::vector<ToleranceState>& states, const QString& selected);

// The colours' meaning, in the bottom right corner, once any feature has a tolerance.
void paintLegend(QPainter& painter, const QRect& area, const std::vector<ToleranceState>& states);

}  // namespace quorbel
