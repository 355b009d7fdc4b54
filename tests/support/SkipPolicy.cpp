/*
 * Decides from the environment whether a run may skip tests and, after each test, adds a failure
 * to a skipped test when it may not.
 */
#include "SkipPolicy.h"

#include <cstdlib>
#include <cstring>

namespace quorbel::test {

namespace {

// Present, non-empty and neither "0" nor "false" counts as set, so CI=0 or an empty CI still
// allows skips.
bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value && std::strcmp(value, "0") != 0 && std::strcmp(value, "false") != 0;
}

}  // namespace

bool SkipPolicy::skipsAllowed() {
    return !isSet("CI") && !isSet("QUORBEL_NO_SKIPS");
}

void SkipPolicy::OnTestEnd(const ::testing::TestInfo& test) {
    if (test.result()->Skipped() && !skipsAllowed())
        ADD_FAILURE() << test.test_suite_name() << "." << test.name()
                      << " skipped, and this run allows no skip (CI or QUORBEL_NO_SKIPS is set):"
                         " run scripts/bootstrap as root to provide what it needs";
}

}  // namespace quorbel::test
