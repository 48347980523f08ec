#pragma once

#include "intelligence/usual/Vector.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace quorvane {

// Vectors of one length laid out for many dot products: in blocks of eight, component by component
// (the eight first components, then the eight second ones, …), so that eight sums advance side by
// side while each one still adds its products in component order. The results are those of dot(),
// bit for bit.
class PackedVectors
{
public:
    static constexpr size_t lanes = 8;

    PackedVectors() = default;
    // `vectorAt(i)` for i below count; each must hold at least `dimensions` components, those beyond
    // are not kept.
    PackedVectors(size_t count, size_t dimensions, const std::function<const Vector&(size_t)>& vectorAt);

    size_t size() const { return m_count; }
    size_t dimensions() const { return m_dimensions; }
    // size() rounded up to a multiple of `lanes`: the room each row of results needs.
    size_t paddedSize() const { return (m_count + lanes - 1) / lanes * lanes; }

    // For each of the `count` other vectors (`dimensions` components each), its single-precision dot
    // product with every packed vector: results[v × stride + i] for packed vector i. Four other
    // vectors are taken at a time, so that each block read serves four of them. `stride` is at least
    // paddedSize().
    void dots(const float* const* vectors, size_t count, float* results, size_t stride) const;

private:
    size_t m_count = 0;
    size_t m_dimensions = 0;
    std::vector<float> m_blocks;
};

} // namespace quorvane
