/*
 * Checks HostNumber, which turns a finite double into plain decimal text. The text has no
 * exponent, uses a point whatever the process locale, writes negative zero as 0, and keeps enough
 * digits to parse back to the same double. Values that are not finite raise Overflow instead of
 * producing text.
 */
#include "automation/HostNumber.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "automation/AutomationError.h"
#include "ProcessLocale.h"

namespace quorbel {
namespace {

struct HostNumberCase {
    double value;
    const char* text;
};

class HostNumberTest : public ::testing::TestWithParam<HostNumberCase> {};

TEST_P(HostNumberTest, writesThePlainDecimalTheHostReads) {
    // Compared as text, so each case pins down the exact digits.
    EXPECT_EQ(HostNumber(GetParam().value), GetParam().text);
}

// 0.1 + 0.2 shows that the digits needed for an exact round trip are kept, and 1e20 and 1e-5 are
// written out in full without an exponent.
INSTANTIATE_TEST_SUITE_P(Values, HostNumberTest,
                         ::testing::Values(HostNumberCase{10.5, "10.5"},
                                           HostNumberCase{-10.5, "-10.5"}, HostNumberCase{20, "20"},
                                           HostNumberCase{0.05, "0.05"},
                                           HostNumberCase{0.1 + 0.2, "0.30000000000000004"},
                                           HostNumberCase{1e20, "100000000000000000000"},
                                           HostNumberCase{1e-5, "0.00001"},
                                           HostNumberCase{-0.0, "0"},
                                           HostNumberCase{123456789.125, "123456789.125"}));

TEST(HostNumber, isTheSameUnderADecimalCommaLocale) {
    // ProcessLocale sets the process locale for the guard's lifetime; de_DE uses a comma as its
    // decimal separator, and no digit grouping may appear either.
    test::ProcessLocale german("de_DE");
    EXPECT_EQ(HostNumber(10.5), "10.5");
    EXPECT_EQ(HostNumber(1234567.25), "1234567.25");
}

TEST(HostNumber, readsBackAsTheSameDoubleAtTheExtremes) {
    for (double value : {std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                         std::numeric_limits<double>::denorm_min(), -1.0 / 3.0}) {
        std::string text = HostNumber(value);
        // Neither an exponent letter nor a comma may appear, even at max or denorm_min, which
        // expand to long runs of digits.
        EXPECT_EQ(text.find_first_of("eE,"), std::string::npos) << text;
        double back = 0;
        // from_chars ignores the locale, so an exact match shows the text round-trips.
        std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(back, value) << text;
    }
}

TEST(HostNumber, refusesValuesThatAreNotFinite) {
    for (double value : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        try {
            HostNumber(value);
            ADD_FAILURE() << "no error for " << value;
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.number(), err::Overflow);
        }
    }
}

}  // namespace
}  // namespace quorbel
