#pragma once

#include <QHashFunctions>

namespace quorvane {

// How far a usual-folder suggestion may be trusted, from the winner's calibrated probability.
// Declared in this order; the order is part of hashing.
enum class ConfidenceLevel
{
    sure,
    likely,
    toCheck,
};

// sure from 0.86, likely from 0.6 (both included), else toCheck; toCheck for a probability that is
// not a number.
ConfidenceLevel confidenceLevel(double probability);

// false for toCheck, true for sure and likely.
bool isConfident(ConfidenceLevel level);

inline size_t qHash(ConfidenceLevel level, size_t seed = 0)
{
    return ::qHash(static_cast<int>(level), seed);
}

} // namespace quorvane
