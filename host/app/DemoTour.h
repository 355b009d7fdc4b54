#pragma once

#include <QString>
#include <string>

namespace quorbel {

// Runs the demo window without an operator, as `scripts/demo` does on a machine without a
// display: for each fit the build offers it probes the matching element of the sample part,
// opens the construction, chooses every probed point in the feature selection, constructs and
// accepts the inspection report with its default name;
// then it shows one refused construction. Into `folder` it writes transcript.json (the
// instruction log with statuses and reasons, the part program, each constructed feature beside
// the part's true geometry), the inspection report (inspection-report.pdf and .csv) and a
// picture of every dialog it opened and of the window.
// Needs a QApplication; returns 0 when every construction matched the part within the probe
// noise and the report was written, else 1.
int RunDemoTour(const QString& folder, const std::string& programInformationFile = {});

}  // namespace quorbel
