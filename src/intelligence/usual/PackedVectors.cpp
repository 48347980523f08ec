#include "intelligence/usual/PackedVectors.h"

namespace quorvane {

namespace {

// Eight floats handled as one value: one AVX register, or two SSE ones. Read from any address (the
// blocks are aligned for floats only).
typedef float Lanes
    __attribute__((vector_size(PackedVectors::lanes * sizeof(float)), aligned(alignof(float)), may_alias));

// Four blocks at a time keep four independent sums in flight, each still in component order. Built
// twice, for processors with AVX2 and for the rest; the loader picks one at start. Everything stays
// inside this function so that no eight-float value crosses a call between the two builds.
__attribute__((target_clones("avx2", "default"))) void
dotBlocks(const float* blocks, size_t blockCount, size_t dimensions, const float* vector, float* results)
{
    constexpr size_t width = PackedVectors::lanes;
    const size_t stride = dimensions * width;
    const auto at = [](const float* from) -> const Lanes& { return *reinterpret_cast<const Lanes*>(from); };
    size_t block = 0;
    for (; block + 4 <= blockCount; block += 4) {
        const float* first = blocks + block * stride;
        Lanes sum0{}, sum1{}, sum2{}, sum3{};
        for (size_t k = 0; k < dimensions; ++k) {
            const float component = vector[k];
            const float* column = first + k * width;
            sum0 += component * at(column);
            sum1 += component * at(column + stride);
            sum2 += component * at(column + 2 * stride);
            sum3 += component * at(column + 3 * stride);
        }
        Lanes* out = reinterpret_cast<Lanes*>(results + block * width);
        out[0] = sum0;
        out[1] = sum1;
        out[2] = sum2;
        out[3] = sum3;
    }
    for (; block < blockCount; ++block) {
        const float* first = blocks + block * stride;
        Lanes sum{};
        for (size_t k = 0; k < dimensions; ++k)
            sum += vector[k] * at(first + k * width);
        *reinterpret_cast<Lanes*>(results + block * width) = sum;
    }
}

} // namespace

PackedVectors::PackedVectors(const std::vector<Vector>& vectors, size_t dimensions)
    : m_count(vectors.size())
    , m_dimensions(dimensions)
    , m_blocks((vectors.size() + lanes - 1) / lanes * lanes * dimensions, 0.0f)
{
    for (size_t i = 0; i < vectors.size(); ++i) {
        float* block = m_blocks.data() + i / lanes * lanes * dimensions;
        for (size_t k = 0; k < dimensions; ++k)
            block[k * lanes + i % lanes] = vectors[i][k];
    }
}

void PackedVectors::dots(const float* vector, float* results) const
{
    dotBlocks(m_blocks.data(), (m_count + lanes - 1) / lanes, m_dimensions, vector, results);
}

} // namespace quorvane
