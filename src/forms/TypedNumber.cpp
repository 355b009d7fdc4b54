#include "forms/TypedNumber.h"

#include <QLocale>

#include "services/modUtilities.h"

namespace quorbel {

QString TypedNumber(double value) {
    // The keys an operator has: the digits 0 to 9, the minus key and the locale's decimal
    // separator; no group separators and never an exponent. The shortest digits that read back
    // as the same number.
    QString text = QLocale::c().toString(value + 0.0, 'f', QLocale::FloatingPointShortest);
    text.replace(u'.', LocaleDecimalSeparator());
    return text;
}

}  // namespace quorbel
