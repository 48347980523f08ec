#include "intelligence/assistant/SearchRanking.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace quorvane {

namespace {

double cosine(const QList<float>& file, const QList<float>& query)
{
    const qsizetype common = std::min(file.size(), query.size());
    double dot = 0, fileSquares = 0, querySquares = 0;
    for (qsizetype i = 0; i < common; ++i) {
        const double a = file[i], b = query[i];
        dot += a * b;
        fileSquares += a * a;
        querySquares += b * b;
    }
    if (file.isEmpty() || !(fileSquares > 0) || !(querySquares > 0))
        return 0;
    return dot / (std::sqrt(querySquares) * std::sqrt(fileSquares));
}

} // namespace

QList<Path> SearchRanking::rank(const QList<Path>& files, const QList<QList<float>>& vectors,
                                const QList<float>& query)
{
    if (vectors.size() != files.size())
        return files;
    std::vector<double> scores;
    scores.reserve(files.size());
    for (const QList<float>& vector : vectors)
        scores.push_back(cosine(vector, query));
    std::vector<qsizetype> order(files.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return scores[a] > scores[b]; });
    QList<Path> ranked;
    ranked.reserve(files.size());
    for (qsizetype i : order)
        ranked.append(files[i]);
    return ranked;
}

} // namespace quorvane
