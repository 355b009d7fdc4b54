#pragma once

#include <gtest/gtest.h>

#include <QLocale>
#include <QWidget>
#include <cmath>
#include <optional>

#include "TestGuards.h"
#include "forms/Twips.h"
#include "services/modStringRes.h"

namespace quorbel::test {

// English captions from the tables beside the test program, and the locale the test asks for,
// set in the process and in Qt as an operator's machine has it (restored afterwards).
class TouchTest : public ::testing::Test {
  protected:
    void useLocale(const char* name) { locale_.emplace(name); }

  private:
    StringLanguage english_;
    std::optional<ProcessLocale> locale_;
};

// Geometry in twips is kept to whole pixels: compare within one pixel.
inline void ExpectTwips(double actual, double expected, const char* what) {
    EXPECT_LE(std::abs(actual - expected), TwipsPerPixelX())
        << what << ": " << actual << " twips, expected " << expected;
}

}  // namespace quorbel::test
