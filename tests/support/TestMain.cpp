// Shared main for every suite: a QApplication on the offscreen platform, so GUI suites never
// need a display, then GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "LeftBehindCheck.h"
#include "SkipPolicy.h"
#include "forms/OffscreenNotices.h"

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Suites that read the source tree or the build's program folder find them here.
    setenv("QUORBEL_SOURCE_DIR", QUORBEL_DEFAULT_SOURCE_DIR, 0);
    setenv("QUORBEL_BINARY_DIR", QUORBEL_DEFAULT_BINARY_DIR, 0);
    QApplication app(argc, argv);
    quorbel::QuietOffscreenNotices();
    ::testing::InitGoogleTest(&argc, argv);
    auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
    listeners.Append(new quorbel::test::LeftBehindCheck);
    listeners.Append(new quorbel::test::SkipPolicy);
    return RUN_ALL_TESTS();
}
