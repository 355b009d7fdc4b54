#include "forms/TypedNumber.h"

#include <QLocale>

namespace quorbel {

QString TypedNumber(double value) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Plain decimals only: no keyboard of ours types an exponent, and a box must show what the
    // operator could have typed. The shortest digits that read back as the same number.
    QString text = locale.toString(value + 0.0, 'f', QLocale::FloatingPointShortest);
    text.replace(locale.negativeSign(), QStringLiteral("-"));
    return text;
}

}  // namespace quorbel
