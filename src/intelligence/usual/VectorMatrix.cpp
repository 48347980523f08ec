#include "intelligence/usual/VectorMatrix.h"

#include <algorithm>
#include <cstring>

namespace quorvane {

VectorMatrix::VectorMatrix(size_t rows, size_t floats)
    : m_rows(rows)
{
    m_values.reserve(floats);
}

VectorMatrix::VectorMatrix(const std::vector<Vector>& vectors)
    : VectorMatrix(vectors.size())
{
    size_t floats = 0;
    for (const Vector& vector : vectors)
        floats += vector.size();
    m_values.reserve(floats);
    for (size_t i = 0; i < vectors.size(); ++i)
        set(i, vectors[i]);
}

VectorMatrix::VectorMatrix(const QList<QList<float>>& vectors)
    : VectorMatrix(size_t(vectors.size()))
{
    size_t floats = 0;
    for (const QList<float>& vector : vectors)
        floats += size_t(vector.size());
    m_values.reserve(floats);
    for (size_t i = 0; i < m_rows.size(); ++i)
        set(i, std::span<const float>(vectors.at(qsizetype(i)).constData(),
                                      size_t(vectors.at(qsizetype(i)).size())));
}

Vector VectorMatrix::vector(size_t row) const
{
    const std::span<const float> values = (*this)[row];
    return Vector(values.begin(), values.end());
}

void VectorMatrix::reserve(size_t floats)
{
    m_values.reserve(floats);
}

std::vector<Vector> VectorMatrix::toVectors() const
{
    std::vector<Vector> result;
    result.reserve(m_rows.size());
    for (size_t row = 0; row < m_rows.size(); ++row)
        result.push_back(vector(row));
    return result;
}

float* VectorMatrix::fill(size_t row, size_t length)
{
    const size_t offset = m_values.size();
    m_values.resize(offset + length);
    m_rows[row] = Extent{offset, length};
    return m_values.data() + offset;
}

void VectorMatrix::set(size_t row, std::span<const float> values)
{
    float* target = fill(row, values.size());
    if (!values.empty())
        std::memcpy(target, values.data(), values.size() * sizeof(float));
}

bool operator==(const VectorMatrix& a, const VectorMatrix& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t row = 0; row < a.size(); ++row)
        if (!std::ranges::equal(a[row], b[row]))
            return false;
    return true;
}

} // namespace quorvane
