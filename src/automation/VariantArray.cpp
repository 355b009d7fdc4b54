/*
 * Implements the automation array as a list of per-dimension bounds over one flat element vector,
 * with the first index varying fastest. elementCount validates a set of bounds and caps the total,
 * offset turns a full index list into a flat position, and redim and redimPreserve count first and
 * only then replace data and bounds. clone copies the vector and recursively replaces any nested
 * array with its own copy.
 */
#include "automation/VariantArray.h"

#include "automation/AutomationError.h"

namespace quorbel {

namespace {
constexpr size_t MaxElements = size_t(1) << 28;  // refuse absurd sizes instead of exhausting memory

size_t extent(const VariantArray::Bound& b) {
    // Computed in 64 bits because upper - lower + 1 can exceed int32, e.g. {-2147483648,
    // 2147483647} gives 2^32; {1,3} gives 3 and {0,-1} gives 0.
    return b.upper < b.lower ? 0 : static_cast<size_t>(int64_t(b.upper) - b.lower + 1);
}
}  // namespace

size_t VariantArray::elementCount(const std::vector<Bound>& bounds) {
    // Zero dimensions raises 9, so every constructed array has at least one dimension, which
    // redimPreserve relies on.
    if (bounds.empty())
        throw AutomationError::standard(err::SubscriptOutOfRange);
    size_t n = 1;
    for (const Bound& b : bounds) {
        size_t e = extent(b);
        // Checked before multiplying so n never overflows; an empty dimension skips the check and
        // makes the total 0. Bounds {0,9},{1,5} give 10 * 5 = 50.
        if (e != 0 && n > MaxElements / e)
            throw AutomationError(7, "Quorbel", "Out of memory");
        n *= e;
    }
    return n;
}

VariantArray::VariantArray(std::vector<Bound> bounds) {
    redim(std::move(bounds));
}

std::shared_ptr<VariantArray> VariantArray::create(std::vector<Bound> bounds) {
    return std::make_shared<VariantArray>(std::move(bounds));
}

std::shared_ptr<VariantArray> VariantArray::fromList(std::vector<Variant> values) {
    // An empty list gives bounds {0,-1}: one dimension with no elements.
    auto a = create({{0, static_cast<int32_t>(values.size()) - 1}});
    a->data_ = std::move(values);
    return a;
}

std::shared_ptr<VariantArray> VariantArray::featureTable(
    const std::vector<std::pair<std::string, int16_t>>& features) {
    // Indexed {row, column}, so the names fill row 0 and the type codes row 1.
    auto a = create({{0, 1}, {0, static_cast<int32_t>(features.size()) - 1}});
    for (size_t i = 0; i < features.size(); ++i) {
        a->at({0, int32_t(i)}) = features[i].first;
        a->at({1, int32_t(i)}) = features[i].second;
    }
    return a;
}

int32_t VariantArray::lowerBound(int dimension) const {
    if (dimension < 1 || dimension > dimensions())
        throw AutomationError::standard(err::SubscriptOutOfRange);
    return bounds_[dimension - 1].lower;
}

int32_t VariantArray::upperBound(int dimension) const {
    if (dimension < 1 || dimension > dimensions())
        throw AutomationError::standard(err::SubscriptOutOfRange);
    return bounds_[dimension - 1].upper;
}

size_t VariantArray::offset(std::span<const int32_t> indices) const {
    if (indices.size() != bounds_.size())
        throw AutomationError::standard(err::SubscriptOutOfRange);
    size_t off = 0;
    size_t stride = 1;
    for (size_t d = 0; d < bounds_.size(); ++d) {
        const Bound& b = bounds_[d];
        if (indices[d] < b.lower || indices[d] > b.upper)
            throw AutomationError::standard(err::SubscriptOutOfRange);
        // With bounds {0,9},{1,5}, indices {2,3} give 2*1 + (3-1)*10 = 22.
        off += static_cast<size_t>(int64_t(indices[d]) - b.lower) * stride;
        stride *= extent(b);
    }
    return off;
}

Variant& VariantArray::at(std::span<const int32_t> indices) {
    return data_[offset(indices)];
}

const Variant& VariantArray::at(std::span<const int32_t> indices) const {
    return data_[offset(indices)];
}

void VariantArray::redimPreserve(int32_t newUpper) {
    std::vector<Bound> grown = bounds_;
    grown.back().upper = newUpper;
    // Resized before the bounds change, so a refused size leaves the array as it was; growth adds
    // Empty elements after the existing ones.
    data_.resize(elementCount(grown));
    bounds_ = std::move(grown);
}

void VariantArray::redim(std::vector<Bound> bounds) {
    // Counted first: a refused size leaves the old contents and bounds.
    size_t n = elementCount(bounds);
    data_.assign(n, Variant());
    bounds_ = std::move(bounds);
}

std::vector<Variant> VariantArray::toList() const {
    if (dimensions() != 1)
        throw AutomationError::standard(err::SubscriptOutOfRange);
    return data_;
}

std::shared_ptr<VariantArray> VariantArray::clone() const {
    auto copy = std::make_shared<VariantArray>(*this);
    // Elements holding a null array pointer are left as they are, so clone never dereferences one.
    const Variant noArray{std::shared_ptr<VariantArray>()};
    for (Variant& element : copy->data_)
        if (element.isArray() && !(element == noArray))
            element = element.toArray()->clone();
    return copy;
}

}  // namespace quorbel
