/*
 * Tests VariantArray, an array of Variants with an inclusive lower and upper bound per dimension,
 * numbered from 1. The tests cover how bounds give sizes, how elements are addressed, where error
 * 9 is raised, and how redimPreserve resizes the last dimension. They also cover the layout of
 * feature tables, sharing through Variants against copying by clone, and the refusal of oversized
 * shapes. fill2d gives each element of a two-dimensional array the value i*100+j, so later checks
 * can tell which element ended up where.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ErrorNumber.h"
#include "automation/AutomationError.h"
#include "automation/VariantArray.h"

using namespace quorbel;

namespace {

using Bounds = std::vector<VariantArray::Bound>;

// Writes a distinct value into every element of a two-dimensional array.
void fill2d(VariantArray& a) {
    // The bounds are inclusive, so both loops run up to and including upperBound.
    for (int32_t i = a.lowerBound(1); i <= a.upperBound(1); ++i)
        for (int32_t j = a.lowerBound(2); j <= a.upperBound(2); ++j) a(i, j) = i * 100 + j;
}

}  // namespace

TEST(VariantArray, keepsItsBoundsPerDimension) {
    struct Case {
        Bounds bounds;
        size_t size;
    };
    // The size is the product of upper - lower + 1 over the dimensions: {{1, 3}, {-1, 0}} gives 3
    // * 2 = 6, and an upper bound below the lower gives 0.
    const Case cases[] = {
        {{{0, 4}}, 5},          {{{1, 3}}, 3},          {{{-2, 2}}, 5},
        {{{5, 4}}, 0},  // empty
        {{{0, 1}, {0, 9}}, 20}, {{{1, 3}, {-1, 0}}, 6}, {{{0, 1}, {2, 3}, {-5, -5}}, 4},
    };
    for (const Case& c : cases) {
        auto a = VariantArray::create(c.bounds);
        ASSERT_EQ(a->dimensions(), static_cast<int>(c.bounds.size()));
        EXPECT_EQ(a->size(), c.size);
        for (size_t d = 0; d < c.bounds.size(); ++d) {
            // Entry d of the bounds is dimension d + 1.
            EXPECT_EQ(a->lowerBound(int(d) + 1), c.bounds[d].lower) << "dimension " << d + 1;
            EXPECT_EQ(a->upperBound(int(d) + 1), c.bounds[d].upper) << "dimension " << d + 1;
        }
        // Dimension 0 and the one past the last are both out of range.
        EXPECT_EQ(test::ErrorNumberOf([&] { a->lowerBound(0); }), 9);
        EXPECT_EQ(test::ErrorNumberOf([&] { a->upperBound(a->dimensions() + 1); }), 9);
    }
}

TEST(VariantArray, addressesElementsFromAnyLowerBound) {
    // Negative lower bounds must still map to distinct storage; here element (0, 4) holds 4.
    auto a = VariantArray::create({{-1, 1}, {3, 5}});
    fill2d(*a);
    // Every element is its own: no two index pairs share storage.
    for (int32_t i = -1; i <= 1; ++i)
        for (int32_t j = 3; j <= 5; ++j) EXPECT_EQ(a->at({i, j}).toInt32(), i * 100 + j);
    // A new element starts empty.
    EXPECT_TRUE(VariantArray::create({{1, 3}})->at({1}).isEmpty());
}

TEST(VariantArray, raises9OutOfBounds) {
    auto one = VariantArray::create({{1, 3}});
    auto two = VariantArray::create({{0, 1}, {-2, 2}});
    auto empty = VariantArray::create({{0, -1}});
    // Indices just outside each bound, the wrong number of indices, INT32_MIN, and any index into
    // an array with no elements.
    const std::pair<std::shared_ptr<VariantArray>, std::vector<int32_t>> cases[] = {
        {one, {0}},       {one, {4}},    {one, {1, 1}},  {one, {}},      {one, {INT32_MIN}},
        {two, {2, 0}},    {two, {0, 3}}, {two, {-1, 0}}, {two, {0, -3}}, {two, {0}},
        {two, {0, 0, 0}}, {empty, {0}},  {empty, {-1}},
    };
    // No structured binding: clang 14 cannot capture one in a lambda.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.second));
        EXPECT_EQ(test::ErrorNumberOf([&] { c.first->at(c.second); }), 9);
    }
    // An array needs at least one dimension.
    EXPECT_EQ(test::ErrorNumberOf([] { VariantArray::create({}); }), 9);
    // toList refuses an array with two dimensions.
    EXPECT_EQ(test::ErrorNumberOf([&] { two->toList(); }), 9);
}

TEST(VariantArray, redimPreserveKeepsContents) {
    struct Case {
        Bounds bounds;
        int32_t newUpper;
    };
    const Case cases[] = {
        {{{0, 1}, {0, 2}}, 6},   // a feature table gaining columns
        {{{1, 3}, {-1, 1}}, 4},  // lower bounds other than 0
        {{{0, 1}, {0, 5}}, 2},   // shrinking keeps what is left
        {{{0, 1}, {0, -1}}, 3},  // growing from no columns
    };
    for (const Case& c : cases) {
        auto a = VariantArray::create(c.bounds);
        fill2d(*a);
        // Only the upper bound of the last dimension changes; the first dimension and the lower
        // bound stay.
        a->redimPreserve(c.newUpper);
        EXPECT_EQ(a->upperBound(2), c.newUpper);
        EXPECT_EQ(a->lowerBound(2), c.bounds[1].lower);
        EXPECT_EQ(a->upperBound(1), c.bounds[0].upper);
        for (int32_t i = a->lowerBound(1); i <= a->upperBound(1); ++i)
            for (int32_t j = a->lowerBound(2); j <= a->upperBound(2); ++j) {
                SCOPED_TRACE(::testing::Message() << "(" << i << ", " << j << ")");
                // Elements up to the old upper bound keep i*100+j and added ones are empty; when
                // the array shrinks, the loop stops at the new bound, so only kept elements are
                // checked.
                if (j <= c.bounds[1].upper)
                    EXPECT_EQ((*a)(i, j).toInt32(), i * 100 + j);
                else
                    EXPECT_TRUE((*a)(i, j).isEmpty());
            }
    }

    auto list = VariantArray::fromList({"a", "b"});
    list->redimPreserve(3);
    list->at({3}) = "d";
    // Growing a list with bounds 0..1 to 0..3 leaves index 2 empty between the old items and the
    // new one.
    EXPECT_EQ(list->toList(), (std::vector<Variant>{"a", "b", Variant(), "d"}));
}

TEST(VariantArray, buildsFeatureTables) {
    // A feature table is 2 by n with lower bounds of 0: row 0 holds names and row 1 holds types as
    // Int16, one column per feature, in the order given.
    auto table = VariantArray::featureTable({{"PLN1", 5}, {"CIR2", 7}, {"LIN3", 3}});
    ASSERT_EQ(table->dimensions(), 2);
    EXPECT_EQ(table->lowerBound(1), 0);
    EXPECT_EQ(table->upperBound(1), 1);
    EXPECT_EQ(table->lowerBound(2), 0);
    EXPECT_EQ(table->upperBound(2), 2);
    EXPECT_EQ((*table)(0, 1).toString(), "CIR2");
    EXPECT_EQ((*table)(1, 1).type(), VarType::Int16);
    EXPECT_EQ((*table)(1, 2).toInt16(), 3);

    // An empty list yields a table with no columns rather than an error.
    auto none = VariantArray::featureTable({});
    EXPECT_EQ(none->upperBound(2), -1);
    EXPECT_EQ(none->size(), 0u);
}

TEST(VariantArray, sharesThroughVariantsAndClonesOnRequest) {
    auto inner = VariantArray::fromList({1, 2});
    auto outer = VariantArray::fromList({Variant(inner), "x"});
    Variant held(outer);
    // Copying a Variant shares its array, so a write through the copy shows in the original.
    Variant copy = held;
    copy.toArray()->at({1}) = "changed";
    EXPECT_EQ(held.toArray()->at({1}).toString(), "changed");

    // clone copies nested arrays too, so later writes to outer or inner do not reach the snapshot.
    auto snapshot = outer->clone();
    outer->at({1}) = "later";
    inner->at({0}) = 99;
    EXPECT_EQ(snapshot->at({1}).toString(), "changed");
    EXPECT_EQ(snapshot->at({0}).toArray()->at({0}).toInt32(), 1);
}

TEST(VariantArray, refusesAbsurdSizes) {
    EXPECT_NE(test::ErrorNumberOf([] {
                  // The element count here is beyond any real allocation, so creation must raise
                  // some error.
                  VariantArray::create({{INT32_MIN, INT32_MAX}, {0, 1000}});
              }),
              0);
    auto a = VariantArray::create({{0, 1}});
    // The refused resize must leave the array as it was.
    EXPECT_NE(test::ErrorNumberOf([&] { a->redimPreserve(INT32_MAX); }), 0);
    EXPECT_EQ(a->upperBound(1), 1);  // unchanged after the refusal
}
