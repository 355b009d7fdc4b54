/*
 * Tests how Variant converts between numbers, booleans and text. Integer conversion rounds a half
 * to the even neighbour and checks the target range, and true converts to -1. Text is read and
 * written with a point whatever the locale, and &H hexadecimal text is accepted. Each case lists
 * the error number it expects, or 0 when a value is expected; test::ErrorNumberOf reports the
 * number an AutomationError carried.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "ErrorNumber.h"
#include "ProcessLocale.h"
#include "automation/AutomationError.h"
#include "automation/Variant.h"

using namespace quorbel;

namespace {

// One conversion input with its expected value or error number.
struct IntCase {
    Variant input;
    int32_t expected;  // ignored when error != 0
    int error;
};

}  // namespace

TEST(VariantConversion, toInt16RoundsHalfToEvenAndChecksRange) {
    // 1.5 and 2.5 both round to 2; 32767.5 rounds to 32768 and is out of range, while -32768.5
    // rounds to -32768 and is in range. &HFFFF reads as the 16-bit pattern -1, and an empty
    // Variant gives 0 where null raises.
    const IntCase cases[] = {
        {2.5, 2, 0},           {3.5, 4, 0},         {-2.5, -2, 0},
        {-3.5, -4, 0},         {0.5, 0, 0},         {1.5, 2, 0},
        {2.4999, 2, 0},        {32767.4, 32767, 0}, {32767.5, 0, 6},
        {-32768.5, -32768, 0}, {-32769.0, 0, 6},    {"12", 12, 0},
        {" 2.5 ", 2, 0},       {"&HFFFF", -1, 0},   {"abc", 0, 13},
        {"", 0, 13},           {Variant(), 0, 0},   {Variant::null(), 0, 94},
        {true, -1, 0},         {"True", -1, 0},     {std::nan(""), 0, 6},
        {1e300, 0, 6},
    };
    for (const IntCase& c : cases) {
        // Text inputs are labelled by their text and others by type name, because turning null
        // into text would itself throw.
        SCOPED_TRACE(c.input.isString() ? c.input.toString() : varTypeName(c.input.type()));
        if (c.error) {
            EXPECT_EQ(test::ErrorNumberOf([&] { c.input.toInt16(); }), c.error);
        } else {
            EXPECT_EQ(c.input.toInt16(), c.expected);
        }
    }
}

TEST(VariantConversion, toInt32RoundsHalfToEvenAndChecksRange) {
    // 2147483647.5 rounds past the Int32 range, "1e3" shows that exponent text is read, and "1,5"
    // shows that a comma is no decimal separator.
    const IntCase cases[] = {
        {2147483647.0, 2147483647, 0},
        {2147483647.5, 0, 6},
        {-2147483648.0, -2147483647 - 1, 0},
        {40000, 40000, 0},
        {4.5, 4, 0},
        {5.5, 6, 0},
        {"1e3", 1000, 0},
        {"1,5", 0, 13},
    };
    for (const IntCase& c : cases) {
        if (c.error) {
            EXPECT_EQ(test::ErrorNumberOf([&] { c.input.toInt32(); }), c.error);
        } else {
            EXPECT_EQ(c.input.toInt32(), c.expected);
        }
    }
}

TEST(VariantConversion, toBoolAcceptsNumbersAndTruthWords) {
    struct Case {
        Variant input;
        bool expected;
        int error;
    };
    // Any nonzero number is true, even 0.1; the only words accepted are True and False, in any
    // case, and any other text raises.
    const Case cases[] = {
        {"True", true, 0},
        {"true", true, 0},
        {"-1", true, 0},
        {-1, true, 0},
        {"False", false, 0},
        {"0", false, 0},
        {0.0, false, 0},
        {Variant(), false, 0},
        {"yes", false, 13},
        {"", false, 13},
        {Variant::null(), false, 94},
        {Variant::i2(0), false, 0},
        {0.1, true, 0},
    };
    for (const Case& c : cases) {
        if (c.error) {
            EXPECT_EQ(test::ErrorNumberOf([&] { c.input.toBool(); }), c.error);
        } else {
            EXPECT_EQ(c.input.toBool(), c.expected);
        }
    }
}

TEST(VariantConversion, toStringFormatsLikeAutomation) {
    EXPECT_EQ(Variant(true).toString(), "True");
    EXPECT_EQ(Variant(false).toString(), "False");
    // Doubles print in shortest form with E notation at large and small magnitudes, so 1e20 gives
    // 1E+20, unlike HostNumber.
    EXPECT_EQ(Variant(0.1).toString(), "0.1");
    EXPECT_EQ(Variant(2.0).toString(), "2");
    EXPECT_EQ(Variant(1e20).toString(), "1E+20");
    EXPECT_EQ(Variant(-1.5e-7).toString(), "-1.5E-7");
    EXPECT_EQ(Variant(Variant::i2(-7)).toString(), "-7");
    // An empty Variant gives an empty string, while null raises.
    EXPECT_EQ(Variant().toString(), "");
    EXPECT_EQ(test::ErrorNumberOf([] { Variant::null().toString(); }), 94);
}

TEST(VariantConversion, booleansCrossAsMinusOne) {
    // true is -1 in every numeric type, which is what VariantTrue holds.
    EXPECT_EQ(Variant(true).toInt16(), VariantTrue);
    EXPECT_EQ(Variant(false).toInt32(), VariantFalse);
    EXPECT_DOUBLE_EQ(Variant(true).toDouble(), -1.0);
}

TEST(VariantConversion, textToDoubleReadsAutomationNumbers) {
    struct Case {
        std::string text;
        double expected;
        int error;
    };
    // &H8000 has four hex digits and reads as a signed 16-bit -32768; &H00008000 has eight and
    // reads as 32768; more than eight digits are refused. A sign may appear once, at the start
    // only, and an embedded NUL makes the whole text invalid.
    const Case cases[] = {
        {"1.5", 1.5, 0},
        {" -2 ", -2, 0},
        {"+3", 3, 0},
        {".5", 0.5, 0},
        {"5.", 5, 0},
        {"1E-2", 0.01, 0},
        {"&H10", 16, 0},
        {"&h7fffffff", 2147483647, 0},
        {"&H8000", -32768, 0},
        {"&H00008000", 32768, 0},
        {"false", 0, 0},
        // Below the smallest Double the value is 0; above the largest the conversion overflows.
        {"1e-400", 0, 0},
        {"-1e-400", 0, 0},
        {"0." + std::string(400, '0') + "1", 0, 0},
        {"1e400", 0, 6},
        {"-1e400", 0, 6},
        {"1" + std::string(400, '0'), 0, 6},
        {std::string(400, '0') + "1e-10", 1e-10, 0},
        {"1e400-5", 0, 13},
        {"+-1", 0, 13},
        {"-+1", 0, 13},
        {"++1", 0, 13},
        {"-", 0, 13},
        {".", 0, 13},
        {"e5", 0, 13},
        {"inf", 0, 13},
        {"nan", 0, 13},
        {"0x10", 0, 13},
        {"1 2", 0, 13},
        {"&H", 0, 13},
        {"&H123456789", 0, 13},
        {std::string("1.5\0x", 5), 0, 13},
    };
    for (const Case& c : cases) {
        // Traces show at most 40 characters, since some texts run past 400.
        SCOPED_TRACE(c.text.substr(0, 40));
        Variant v(c.text);
        if (c.error) {
            EXPECT_EQ(test::ErrorNumberOf([&] { v.toDouble(); }), c.error);
        } else {
            EXPECT_DOUBLE_EQ(v.toDouble(), c.expected);
        }
    }
    // The same overflow arises when the text is read for a Boolean or an Int32.
    EXPECT_EQ(test::ErrorNumberOf([] { Variant("1e400").toBool(); }), 6);
    EXPECT_EQ(test::ErrorNumberOf([] { Variant("1e400").toInt32(); }), 6);
}

TEST(VariantConversion, numberTextsReadBackAsTheSameNumber) {
    // The values include ones near the largest double and the smallest subnormal; the relative
    // tolerance allows toString to drop the last digits.
    const double values[] = {
        0.1,  -2.5,          1.0 / 3, 123456789012345.0,   1e15,
        1e-5, 6.02214076e23, -1.5e-7, 1.7976931348623e308, 4.9406564584124654e-324};
    for (double v : values) {
        std::string text = Variant(v).toString();
        SCOPED_TRACE(text);
        EXPECT_NEAR(Variant(text).toDouble(), v, std::fabs(v) * 1e-14);
    }
}

// A Qt application takes the C locale from the environment; automation texts must not follow it.
TEST(VariantConversion, numberTextsUseAPointWhateverTheLocale) {
    // Each locale is set for the lifetime of its guard, and both directions must still use a
    // point.
    for (const char* name : {"de_DE", "he_IL", "fa_IR"}) {
        SCOPED_TRACE(name);
        test::ProcessLocale locale(name);
        EXPECT_EQ(Variant(0.5).toString(), "0.5");
        EXPECT_DOUBLE_EQ(Variant("2.5").toDouble(), 2.5);
    }
}
