#pragma once

#include "intelligence/usual/Vector.h"

#include <cstddef>
#include <vector>

namespace quorvane {

// Vectors of one length laid out for many dot products with one other vector: in blocks of eight,
// component by component (the eight first components, then the eight second ones, …), so that eight
// sums advance side by side while each one still adds its products in component order. The results
// are those of dot(), bit for bit.
class PackedVectors
{
public:
    static constexpr size_t lanes = 8;

    PackedVectors() = default;
    // Every vector must hold at least `dimensions` components; those beyond are not kept.
    PackedVectors(const std::vector<Vector>& vectors, size_t dimensions);

    size_t size() const { return m_count; }
    size_t dimensions() const { return m_dimensions; }

    // results[i] = the single-precision dot product of `vector` (`dimensions` components) with
    // vector i; `results` must have room for size() rounded up to a multiple of `lanes`.
    void dots(const float* vector, float* results) const;

private:
    size_t m_count = 0;
    size_t m_dimensions = 0;
    std::vector<float> m_blocks;
};

} // namespace quorvane
