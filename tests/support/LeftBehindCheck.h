#pragma once

#include <gtest/gtest.h>

namespace quorbel::test {

// Fails a test that leaves program-wide state behind for the next one: a visible top-level
// window, an active string service, the large message layout, or a factory that replaces the
// system's sub-dialogs. What it finds is then cleared, so that one fault fails one test only.
class LeftBehindCheck : public ::testing::EmptyTestEventListener {
  public:
    void OnTestEnd(const ::testing::TestInfo& test) override;
};

}  // namespace quorbel::test
