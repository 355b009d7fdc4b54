#include <gtest/gtest.h>

// Run only by the skip policy's test, which reads how the test main treats a skip.
TEST(SkipPolicyProbe, skips) {
    GTEST_SKIP() << "the probe always skips";
}
