#include "execution/FailureReason.h"

#include <cerrno>

namespace quorvane {

FailureReason FailureReason::fromErrno(int error)
{
    switch (error) {
    case EPERM:
    case EACCES: return Kind::notPermitted;
    case ENOENT: return Kind::sourceMissing;
    case EEXIST: return Kind::destinationExists;
    default: return other(error);
    }
}

size_t qHash(const FailureReason& reason, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, static_cast<int>(reason.kind));
    if (reason.kind == FailureReason::Kind::other)
        seed = combine(seed, reason.code);
    return seed;
}

} // namespace quorvane
