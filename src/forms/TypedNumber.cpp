#include "forms/TypedNumber.h"

#include <QLocale>

namespace quorbel {

QString TypedNumber(double value) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(value, 'g', 15);
    text.replace(locale.negativeSign(), QStringLiteral("-"));
    return text;
}

}  // namespace quorbel
