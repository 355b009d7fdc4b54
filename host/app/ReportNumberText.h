#pragma once

#include <QLocale>
#include <QString>
#include <cmath>

namespace quorbel {

// A report value as the operator reads numbers: the user's locale, no grouping, the host's
// number of decimals; a value that rounds to zero prints without a sign.
inline QString ReportNumberText(double value, int decimals) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const double scale = std::pow(10.0, decimals);
    if (std::round(value * scale) == 0)
        value = 0;
    return locale.toString(value, 'f', decimals);
}

}  // namespace quorbel
