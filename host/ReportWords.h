#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace quorbel {

// The words a printed or exported report uses, in English until the caller puts in those of
// the operator's language.
struct ReportWords {
    std::string title = "Inspection Report";
    std::string featureName = "Feature name";
    std::string featureType = "Feature type";
    std::string sequenceNumber = "Sequence number";
    std::string identification = "Identification";
    std::string characteristic = "Characteristic";
    std::string graph = "Graph";
    // Catalogue columns 0 to 6, and the titles of columns 2 and 3 under limit tolerancing.
    std::array<std::string, 7> columns{"Actual",    "Nominal", "Plus Tol", "Minus Tol",
                                       "Deviation", "Out Tol", "Blank"};
    std::array<std::string, 2> limitColumns{"Upper Limit", "Lower Limit"};
    std::function<std::string(int16_t)> typeName = [](int16_t type) {
        return "Type " + std::to_string(type);
    };

    // The title of a catalogue column under the report's tolerancing.
    const std::string& columnTitle(int column, bool limitTolerancing) const {
        if (limitTolerancing && (column == 2 || column == 3))
            return limitColumns[size_t(column - 2)];
        return columns[size_t(column)];
    }
};

}  // namespace quorbel
