#include "ReportTable.h"

#include <cmath>

#include "automation/AutomationError.h"

namespace quorbel {

namespace {
// Rows 10 to 13 (form tolerances) carry only a tolerance; their actual is the form error.
constexpr int FirstFormRow = 10;
constexpr int LastFormRow = 13;
// Position rows X, Y and Z, whose deviations make the position deviation.
constexpr int CoordinateRows[] = {2, 3, 4};

// How far a value lies outside [lower, upper]; 0 inside.
double excess(double value, double lower, double upper) {
    if (value > upper)
        return value - upper;
    if (value < lower)
        return value - lower;
    return 0;
}
}  // namespace

bool ReportTable::contains(int row, int column) {
    return row >= 0 && row < Rows && column >= 0 && column < Columns;
}

double& ReportTable::at(int row, int column) {
    if (!contains(row, column))
        throw AutomationError::standard(err::SubscriptOutOfRange, "ReportTable");
    return values_[row][column];
}

double ReportTable::at(int row, int column) const {
    if (!contains(row, column))
        throw AutomationError::standard(err::SubscriptOutOfRange, "ReportTable");
    return values_[row][column];
}

void ReportTable::clear() {
    values_ = {};
}

void ReportTable::computeDeviation(int row, bool limitTolerancing) {
    if (row == PositionRow)
        return computePosition();
    if (row >= FirstFormRow && row <= LastFormRow)
        return computeFormRow(row);
    auto& r = values_.at(row);
    r[Deviation] = r[Actual] - r[Nominal];
    if (r[Plus] == 0 && r[Minus] == 0) {
        r[OutOfTolerance] = 0;
    } else if (limitTolerancing) {
        r[OutOfTolerance] = excess(r[Actual], r[Minus], r[Plus]);
    } else {
        // Both tolerances are kept as magnitudes: the grid writes the plus value into both.
        r[OutOfTolerance] = excess(r[Deviation], -std::fabs(r[Minus]), std::fabs(r[Plus]));
    }
}

void ReportTable::computePosition() {
    double sum = 0;
    for (int c : CoordinateRows) {
        double d = values_[c][Actual] - values_[c][Nominal];
        sum += d * d;
    }
    auto& r = values_[PositionRow];
    r[Deviation] = 2 * std::sqrt(sum);  // diameter of the position zone that the centre needs
    r[OutOfTolerance] = r[Plus] > 0 ? excess(r[Deviation], 0, r[Plus]) : 0;
}

void ReportTable::computeFormRow(int row) {
    auto& r = values_[row];
    r[Deviation] = r[Actual];
    r[OutOfTolerance] = r[Plus] > 0 ? excess(r[Actual], 0, r[Plus]) : 0;
}

}  // namespace quorbel
