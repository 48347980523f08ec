/*
 * Hashes a row over the same fields that the defaulted equality compares, so rows that compare
 * equal hash alike under one seed.
 */
#include "app/onboarding/DestinationRow.h"

namespace quorvane {

size_t qHash(const DestinationRow& row, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, qint64(row.id));
    seed = combine(seed, row.name);
    seed = combine(seed, row.path);
    seed = combine(seed, row.description);
    seed = combine(seed, row.receives ? 1 : 0);
    if (row.receives)
        seed = combine(seed, int(*row.receives));
    return combine(seed, row.isMissing);
}

} // namespace quorvane
