#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "automation/QuorbelExport.h"
#include "automation/Variant.h"

namespace quorbel {

// An automation array: any number of dimensions, each with its own lower and upper bound.
// Elements are stored with the first index varying fastest, so growing the last dimension
// keeps every element where it is.
class QUORBEL_EXPORT VariantArray {
  public:
    struct Bound {
        int32_t lower;
        int32_t upper;  // upper < lower gives an empty dimension
    };

    explicit VariantArray(std::vector<Bound> bounds);

    static std::shared_ptr<VariantArray> create(std::vector<Bound> bounds);
    // A one-dimensional array from index 0 holding the given values.
    static std::shared_ptr<VariantArray> fromList(std::vector<Variant> values);
    // A feature table: row 0 the names, row 1 the type codes, one column per feature.
    static std::shared_ptr<VariantArray> featureTable(
        const std::vector<std::pair<std::string, int16_t>>& features);

    int dimensions() const { return static_cast<int>(bounds_.size()); }
    // Dimensions are numbered from 1, as LBound and UBound number them. A bad dimension raises 9.
    int32_t lowerBound(int dimension = 1) const;
    int32_t upperBound(int dimension = 1) const;
    size_t size() const { return data_.size(); }

    // Element access; wrong index count or an index out of bounds raises 9.
    Variant& at(std::span<const int32_t> indices);
    const Variant& at(std::span<const int32_t> indices) const;
    Variant& at(std::initializer_list<int32_t> indices) {
        return at(std::span<const int32_t>(indices.begin(), indices.size()));
    }
    const Variant& at(std::initializer_list<int32_t> indices) const {
        return at(std::span<const int32_t>(indices.begin(), indices.size()));
    }
    Variant& operator()(int32_t i) { return at({i}); }
    Variant& operator()(int32_t i, int32_t j) { return at({i, j}); }
    const Variant& operator()(int32_t i) const { return at({i}); }
    const Variant& operator()(int32_t i, int32_t j) const { return at({i, j}); }

    // ReDim Preserve: changes the upper bound of the last dimension, keeping the contents.
    void redimPreserve(int32_t newUpper);
    // ReDim: new bounds, every element Empty.
    void redim(std::vector<Bound> bounds);

    // The elements of a one-dimensional array, in index order.
    std::vector<Variant> toList() const;

    // A Variant shares the array it holds; clone() gives an independent copy (arrays held in
    // elements copied too), for a caller that must keep a snapshot.
    std::shared_ptr<VariantArray> clone() const;

  private:
    size_t offset(std::span<const int32_t> indices) const;
    static size_t elementCount(const std::vector<Bound>& bounds);

    std::vector<Bound> bounds_;
    std::vector<Variant> data_;
};

}  // namespace quorbel
