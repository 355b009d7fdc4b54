/*
 * Checks Collection through late-bound calls by member name and through its C++ methods. Items are
 * counted and addressed by 1-based position or by a key compared without case, and removing an
 * item shifts the later ones down. A bad position, an unknown key and a duplicate key that differs
 * only in case each raise the error number listed, and none of them changes the collection.
 */
#include <gtest/gtest.h>

#include "automation/AutomationError.h"
#include "automation/Collection.h"

using namespace quorbel;

TEST(Collection, addressesItemsByPositionAndCaseInsensitiveKey) {
    auto c = std::make_shared<Collection>();
    c->call("Add", "first");
    c->call("Add", 42, "Answer");
    EXPECT_EQ(c->get("Count").toInt32(), 2);
    EXPECT_EQ(c->get("Item", 1).toString(), "first");
    EXPECT_EQ(c->get("Item", "ANSWER").toInt32(), 42);
    // After position 1 is removed, the keyed item moves down to position 1.
    c->call("Remove", 1);
    EXPECT_EQ(c->get("Item", 1).toInt32(), 42);
}

TEST(Collection, refusesBadPositionsAndDuplicateKeys) {
    Collection c;
    c.Add("x", "k");
    struct Case {
        std::function<void()> action;
        int32_t error;
    };
    const Case cases[] = {
        {[&] { c.Item(0); }, 9},
        {[&] { c.Item(2); }, 9},
        {[&] { c.Item("missing"); }, 5},
        {[&] { c.Add("y", "K"); }, 457},
    };
    for (const Case& k : cases) {
        try {
            // Each action must throw; reaching ADD_FAILURE means it returned normally.
            k.action();
            ADD_FAILURE() << "expected error " << k.error;
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.number(), k.error);
        }
    }
    // The refused Add left the count at 1.
    EXPECT_EQ(c.Count(), 1);
}
