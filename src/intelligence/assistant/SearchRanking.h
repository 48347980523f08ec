#pragma once

#include "core/Path.h"

#include <QList>

namespace quorvane {

// Reorders the first results of a file search by how close their vectors are to the query's.
struct SearchRanking
{
    // The most leading results that are reordered; the caller keeps the others behind them.
    static constexpr int limit = 100;

    // The files by decreasing cosine similarity of their vector to the query's (in double precision,
    // over the length the two vectors share; 0 for an empty or zero vector), equal similarities in
    // their incoming order. The files unchanged when there is not exactly one vector per file.
    static QList<Path> rank(const QList<Path>& files, const QList<QList<float>>& vectors,
                            const QList<float>& query);
};

} // namespace quorvane
