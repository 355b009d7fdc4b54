#include <gtest/gtest.h>

#include <QLocale>

#include "TestGuards.h"
#include "forms/TypedNumber.h"

namespace quorbel {
namespace {

// What a keypad writes back into a box must read as one number in the operator's locale and
// reach the host as one argument: no group separators, no exponent, the keyboard's minus sign.
TEST(TypedNumber, writesOneNumberAsTheOperatorWouldTypeIt) {
    const struct {
        const char* locale;
        double value;
        const char* text;
    } cases[] = {
        {"en_US", 1234.5, "1234.5"},
        {"de_DE", 1234.5, "1234,5"},
        {"de_DE", -12.5, "-12,5"},
        {"sv_SE", -3.25, "-3,25"},
        {"en_US", 0.001, "0.001"},
        {"en_US", 1e20, "100000000000000000000"},
        {"de_DE", 10, "10"},
        {"en_US", 123456789.125, "123456789.125"},
        {"en_US", 5e-05, "0.00005"},
        {"de_DE", -5e-05, "-0,00005"},
        {"de_DE", 1e-7, "0,0000001"},
        {"en_US", -0.0, "0"},
        {"ar_EG", -12.5, "-12\u066B5"},  // the digits of the keys, the locale's separator
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.value));
        test::ProcessLocale locale{QLocale(QString::fromLatin1(c.locale))};
        const QString text = TypedNumber(c.value);
        EXPECT_EQ(text.toStdString(), c.text);
        bool ok = false;
        EXPECT_DOUBLE_EQ(QLocale().toDouble(text, &ok), c.value);
        EXPECT_TRUE(ok);
    }
}

}  // namespace
}  // namespace quorbel
