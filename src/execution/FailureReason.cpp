#include "execution/FailureReason.h"

#include <cerrno>

namespace quorvane {

FailureReason FailureReason::fromErrno(int error)
{
    switch (error) {
    case EPERM:
    case EACCES:
        return Kind::notPermitted;
    case ENOENT:
        return Kind::sourceMissing;
    case EEXIST:
        return Kind::destinationExists;
    default:
        return other(error);
    }
}

FailureReason FailureReason::fromError(const std::error_code& error)
{
    if (error.category() == std::generic_category() || error.category() == std::system_category())
        return fromErrno(error.value());
    return other(error.value());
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
