#pragma once

#include <gtest/gtest.h>

#include <QLocale>
#include <QWidget>
#include <cmath>

#include "TestGuards.h"
#include "forms/Twips.h"
#include "services/modStringRes.h"

namespace quorbel::test {

// English captions from the tables beside the test program, and the locale the test asks for
// (restored afterwards).
class TouchTest : public ::testing::Test {
  protected:
    ~TouchTest() override { QLocale::setDefault(savedLocale_); }

    void useLocale(QLocale::Language language, QLocale::Territory territory) {
        QLocale::setDefault(QLocale(language, territory));
    }

  private:
    StringLanguage english_;
    QLocale savedLocale_;
};

// Geometry in twips is kept to whole pixels: compare within one pixel.
inline void ExpectTwips(double actual, double expected, const char* what) {
    EXPECT_LE(std::abs(actual - expected), TwipsPerPixelX())
        << what << ": " << actual << " twips, expected " << expected;
}

}  // namespace quorbel::test
