#pragma once

#include <gtest/gtest.h>

namespace quorbel::test {

// Where the machine was set up by scripts/bootstrap (CI, or QUORBEL_NO_SKIPS set), a test that
// skips for want of root, a tool, a package or a locale fails instead: CTest counts a skip as a
// pass, so a missing piece would otherwise hide the tests that need it.
class SkipPolicy : public ::testing::EmptyTestEventListener {
  public:
    // Whether this run allows skips, from the environment.
    static bool skipsAllowed();
    void OnTestEnd(const ::testing::TestInfo& test) override;
};

}  // namespace quorbel::test
