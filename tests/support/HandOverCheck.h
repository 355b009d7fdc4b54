#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostModel.h"

namespace quorbel::test {

// The host received one instruction list: 3, "Construct" and the feature's name, then the
// instructions in the order they were sent.
inline void ExpectOneHandOver(const HostModel& model, const std::string& name,
                              const std::vector<std::string>& instructions) {
    ASSERT_EQ(model.accumulators.size(), 1u);
    const std::vector<Variant>& list = model.accumulators[0];
    ASSERT_EQ(list.size(), instructions.size() + 2);
    EXPECT_EQ(list[0].toInt16(), 3);
    EXPECT_EQ(list[1].toString(), "Construct" + name);
    for (size_t i = 0; i < instructions.size(); ++i)
        EXPECT_EQ(list[i + 2].toString(), instructions[i]) << "at " << i + 2;
}

}  // namespace quorbel::test
