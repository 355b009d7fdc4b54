#pragma once

#include <QString>

namespace quorbel {

// A number written into a box as the operator would type it: the locale's decimal separator, no
// group separators (the host reads "1,234.5" as two arguments), no exponent and the keyboard's
// minus sign.
QString TypedNumber(double value);

}  // namespace quorbel
