#pragma once

#include <string>

namespace quorbel {

// A number as the host's command language and files take it: a decimal point, no exponent and
// no group separators, whatever the process locale; the shortest such text that reads back as
// the same double. "-0" is written "0". A value that is not finite has no such text and raises
// automation error 6 (overflow), so that it never reaches the host as "inf" or "nan".
std::string HostNumber(double value);

}  // namespace quorbel
