#include "core/Violation.h"

namespace quorvane {

size_t qHash(const Violation::Reason& reason, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, static_cast<int>(reason.kind));
    if (reason.kind == Violation::Reason::Kind::forbiddenZone)
        seed = combine(seed, static_cast<int>(reason.zone));
    return seed;
}

size_t qHash(const Violation& violation, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, violation.operationIndex ? 1 : 0);
    if (violation.operationIndex)
        seed = combine(seed, *violation.operationIndex);
    return qHash(violation.reason, seed);
}

} // namespace quorvane
