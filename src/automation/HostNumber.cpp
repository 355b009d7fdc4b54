#include "automation/HostNumber.h"

#include <charconv>
#include <cmath>

#include "automation/AutomationError.h"

namespace quorbel {

std::string HostNumber(double value) {
    if (!std::isfinite(value))
        throw AutomationError::standard(err::Overflow);
    if (value == 0)
        return "0";
    // to_chars never follows the C locale; in fixed form without a precision it writes the
    // shortest digits that round-trip. 1e308 needs 309 digits, 5e-324 some 330 characters.
    char buffer[400];
    auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, written.ptr);
}

}  // namespace quorbel
