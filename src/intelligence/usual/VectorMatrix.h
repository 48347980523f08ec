#pragma once

#include "intelligence/usual/Vector.h"

#include <QList>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace quorvane {

// Many vectors held in one block of floats, each row seen as a view into it: answering thousands
// of vectors costs one allocation instead of one per vector. Rows may differ in length (a damaged
// stored vector is shorter, a missing one is empty) and may be filled in any order.
class VectorMatrix
{
public:
    VectorMatrix() = default;
    // `rows` empty rows, with room for `floats` floats in all so that filling them moves nothing.
    explicit VectorMatrix(size_t rows, size_t floats = 0);
    explicit VectorMatrix(const std::vector<Vector>& vectors);
    explicit VectorMatrix(const QList<QList<float>>& vectors);

    size_t size() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }
    // A view of row `row`, valid until the matrix next changes.
    std::span<const float> operator[](size_t row) const
    {
        return {m_values.data() + m_rows[row].offset, m_rows[row].length};
    }
    Vector vector(size_t row) const;
    std::vector<Vector> toVectors() const;

    // Room for `floats` floats in all, so that filling the rows moves nothing.
    void reserve(size_t floats);
    // Makes row `row` `length` floats long and hands its floats, not yet set, for the caller to fill.
    // A row given again leaves its former floats unused in the block.
    float* fill(size_t row, size_t length);
    void set(size_t row, std::span<const float> values);

    // Same rows, float for float, however they are laid out.
    friend bool operator==(const VectorMatrix& a, const VectorMatrix& b);

private:
    struct Extent
    {
        size_t offset = 0;
        size_t length = 0;
    };
    // Grows without setting the new floats: each is written once, by whoever fills its row.
    template <typename T>
    struct UnsetAllocator : std::allocator<T>
    {
        template <typename U>
        struct rebind
        {
            using other = UnsetAllocator<U>;
        };
        template <typename U>
        void construct(U* place)
        {
            ::new (static_cast<void*>(place)) U;
        }
        template <typename U, typename... Arguments>
        void construct(U* place, Arguments&&... arguments)
        {
            ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
        }
    };

    std::vector<float, UnsetAllocator<float>> m_values;
    std::vector<Extent> m_rows;
};

} // namespace quorvane
