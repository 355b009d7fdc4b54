#pragma once

#include "ReportTable.h"

namespace quorbel {

// How a feature's deviations stand against the tolerances its report set: no tolerance set,
// every toleranced row well within, a row using more than `NearShare` of its tolerance, or a
// row out of tolerance.
enum class ToleranceState { None, Within, Near, Out };

constexpr double NearShare = 0.75;

ToleranceState toleranceStateOf(const ReportTable& report, bool limitTolerancing);

}  // namespace quorbel
