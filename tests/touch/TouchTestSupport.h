#pragma once

#include <gtest/gtest.h>

#include <QLocale>
#include <QWidget>
#include <cmath>

#include "forms/Twips.h"
#include "services/modStringRes.h"

namespace quorbel::test {

// English captions from the tables beside the test program, and the locale the test asks for
// (restored afterwards).
class TouchTest : public ::testing::Test {
  protected:
    TouchTest() {
        EnableStrings();
        int32_t lcid = 1033;
        SelectStringLanguage(lcid);
    }
    ~TouchTest() override {
        QLocale::setDefault(savedLocale_);
        ReleaseStrings();
    }

    void useLocale(QLocale::Language language, QLocale::Territory territory) {
        QLocale::setDefault(QLocale(language, territory));
    }

  private:
    QLocale savedLocale_;
};

// Geometry in twips is kept to whole pixels: compare within one pixel.
inline void ExpectTwips(double actual, double expected, const char* what) {
    EXPECT_LE(std::abs(actual - expected), TwipsPerPixelX())
        << what << ": " << actual << " twips, expected " << expected;
}

}  // namespace quorbel::test
