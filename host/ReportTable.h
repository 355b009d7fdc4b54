#pragma once

#include <array>

namespace quorbel {

// The host's report data table of the feature computed last: 18 characteristics (DA index) by
// six value columns (actual, nominal, plus tolerance or upper limit, minus tolerance or lower
// limit, deviation, out-of-tolerance value).
class ReportTable {
  public:
    static constexpr int Rows = 18;
    static constexpr int Columns = 6;
    enum Column { Actual = 0, Nominal = 1, Plus = 2, Minus = 3, Deviation = 4, OutOfTolerance = 5 };
    static constexpr int PositionRow = 9;

    // Out-of-range indices raise 9.
    double& at(int row, int column);
    double at(int row, int column) const;
    static bool contains(int row, int column);

    void clear();

    // What the host does for "DT row": deviation and out-of-tolerance value of one row from its
    // actual, nominal and tolerances. Rows without any tolerance are never out of tolerance.
    void computeDeviation(int row, bool limitTolerancing);

    bool operator==(const ReportTable&) const = default;

  private:
    void computePosition();
    void computeFormRow(int row);

    std::array<std::array<double, Columns>, Rows> values_{};
};

}  // namespace quorbel
