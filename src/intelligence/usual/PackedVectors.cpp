#include "intelligence/usual/PackedVectors.h"

#include <algorithm>

namespace quorvane {

namespace {

// Eight floats handled as one value: one AVX register, or two SSE ones. Read from any address (the
// blocks are aligned for floats only).
typedef float Lanes
    __attribute__((vector_size(PackedVectors::lanes * sizeof(float)), aligned(alignof(float)), may_alias));

constexpr size_t tile = 4; // other vectors per pass over the blocks

// The dots of four other vectors with every block: two blocks at a time, so that eight independent
// sums are in flight, each still in component order. Built twice, for processors with AVX2 and for
// the rest; the loader picks one at start. Everything stays inside this function so that no
// eight-float value crosses a call between the two builds.
__attribute__((target_clones("avx2", "default"))) void dotTile(const float* blocks, size_t blockCount,
                                                               size_t dimensions, const float* const* vectors,
                                                               float* const* results)
{
    constexpr size_t width = PackedVectors::lanes;
    const size_t stride = dimensions * width;
    const auto at = [](const float* from) -> const Lanes& { return *reinterpret_cast<const Lanes*>(from); };
    const auto store = [](float* to, const Lanes& value) { *reinterpret_cast<Lanes*>(to) = value; };
    const float *v0 = vectors[0], *v1 = vectors[1], *v2 = vectors[2], *v3 = vectors[3];
    size_t block = 0;
    for (; block + 2 <= blockCount; block += 2) {
        const float* first = blocks + block * stride;
        const float* second = first + stride;
        Lanes a0{}, a1{}, a2{}, a3{}, b0{}, b1{}, b2{}, b3{};
        for (size_t k = 0; k < dimensions; ++k) {
            const Lanes& x = at(first + k * width);
            const Lanes& y = at(second + k * width);
            a0 += v0[k] * x;
            a1 += v1[k] * x;
            a2 += v2[k] * x;
            a3 += v3[k] * x;
            b0 += v0[k] * y;
            b1 += v1[k] * y;
            b2 += v2[k] * y;
            b3 += v3[k] * y;
        }
        const size_t offset = block * width;
        store(results[0] + offset, a0);
        store(results[1] + offset, a1);
        store(results[2] + offset, a2);
        store(results[3] + offset, a3);
        store(results[0] + offset + width, b0);
        store(results[1] + offset + width, b1);
        store(results[2] + offset + width, b2);
        store(results[3] + offset + width, b3);
    }
    for (; block < blockCount; ++block) {
        const float* first = blocks + block * stride;
        Lanes a0{}, a1{}, a2{}, a3{};
        for (size_t k = 0; k < dimensions; ++k) {
            const Lanes& x = at(first + k * width);
            a0 += v0[k] * x;
            a1 += v1[k] * x;
            a2 += v2[k] * x;
            a3 += v3[k] * x;
        }
        const size_t offset = block * width;
        store(results[0] + offset, a0);
        store(results[1] + offset, a1);
        store(results[2] + offset, a2);
        store(results[3] + offset, a3);
    }
}

} // namespace

PackedVectors::PackedVectors(size_t count, size_t dimensions,
                             const std::function<const Vector&(size_t)>& vectorAt)
    : m_count(count)
    , m_dimensions(dimensions)
    , m_blocks(paddedSize() * dimensions, 0.0f)
{
    for (size_t i = 0; i < count; ++i) {
        const Vector& vector = vectorAt(i);
        float* block = m_blocks.data() + i / lanes * lanes * dimensions;
        for (size_t k = 0; k < dimensions; ++k)
            block[k * lanes + i % lanes] = vector[k];
    }
}

void PackedVectors::dots(const float* const* vectors, size_t count, float* results, size_t stride) const
{
    if (m_count == 0)
        return;
    // A last tile of fewer than four is filled with the first vector again, its sums left aside.
    std::vector<float> aside(paddedSize());
    for (size_t v = 0; v < count; v += tile) {
        const float* tileVectors[tile];
        float* tileResults[tile];
        for (size_t t = 0; t < tile; ++t) {
            const bool real = v + t < count;
            tileVectors[t] = vectors[real ? v + t : v];
            tileResults[t] = real ? results + (v + t) * stride : aside.data();
        }
        dotTile(m_blocks.data(), paddedSize() / lanes, m_dimensions, tileVectors, tileResults);
    }
}

} // namespace quorvane
