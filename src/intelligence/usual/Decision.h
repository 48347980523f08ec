#pragma once

#include "intelligence/usual/ConfidenceLevel.h"

#include <QHashFunctions>
#include <QList>

namespace quorvane {

// The decision engine's answer for one file: the most probable destination, its calibrated
// probability, the confidence shown for it and the conformal set of plausible destinations.
struct Decision
{
    int destination = 0;
    double probability = 0;
    ConfidenceLevel level = ConfidenceLevel::toCheck;
    // The winner first, then every other plausible destination by decreasing probability.
    QList<int> candidates;

    friend bool operator==(const Decision&, const Decision&) = default;
};

inline size_t qHash(const Decision& decision, size_t seed = 0)
{
    return qHashMulti(seed, decision.destination, decision.probability, decision.level, decision.candidates);
}

} // namespace quorvane
