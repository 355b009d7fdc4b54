#include "ToleranceState.h"

#include <algorithm>
#include <cmath>

namespace quorbel {

namespace {

using C = ReportTable::Column;
constexpr int FirstFormRow = 10, LastFormRow = 13;

// The share of its tolerance a row's deviation uses (1 at the limit), or a negative value for
// a row without a tolerance.
double shareUsed(const ReportTable& r, int row, bool limitTolerancing) {
    const double plus = r.at(row, C::Plus), minus = r.at(row, C::Minus);
    const bool oneSided =
        row == ReportTable::PositionRow || (row >= FirstFormRow && row <= LastFormRow);
    if (oneSided) {
        // A zone from zero up to the plus tolerance.
        return plus > 0 ? r.at(row, C::Deviation) / plus : -1;
    }
    if (plus == 0 && minus == 0)
        return -1;
    if (limitTolerancing) {
        // Limits: how far from the middle of the band towards its nearer end.
        const double half = (plus - minus) / 2;
        if (half <= 0)
            return r.at(row, C::OutOfTolerance) != 0 ? 2 : 1;
        return std::abs(r.at(row, C::Actual) - (plus + minus) / 2) / half;
    }
    const double deviation = r.at(row, C::Deviation);
    const double allowed = deviation >= 0 ? std::abs(plus) : std::abs(minus);
    if (allowed == 0)
        return deviation == 0 ? 0 : 2;
    return std::abs(deviation) / allowed;
}

}  // namespace

ToleranceState toleranceStateOf(const ReportTable& report, bool limitTolerancing) {
    ToleranceState state = ToleranceState::None;
    for (int row = 0; row < ReportTable::Rows; ++row) {
        const double share = shareUsed(report, row, limitTolerancing);
        if (share < 0)
            continue;
        if (report.at(row, C::OutOfTolerance) != 0 || share > 1)
            return ToleranceState::Out;
        state = std::max(state, share > NearShare ? ToleranceState::Near : ToleranceState::Within);
    }
    return state;
}

}  // namespace quorbel
