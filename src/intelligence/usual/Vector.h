#pragma once

#include <QList>
#include <vector>

namespace quorvane {

// An embedding vector, as the embedding model gives it: 32-bit floats of one common length.
using Vector = std::vector<float>;

// The vectors as the assistant's client hands them over, copied once.
inline std::vector<Vector> toVectors(const QList<QList<float>>& lists)
{
    std::vector<Vector> vectors;
    vectors.reserve(size_t(lists.size()));
    for (const QList<float>& list : lists)
        vectors.emplace_back(list.begin(), list.end());
    return vectors;
}

} // namespace quorvane
