#include "execution/FailureReason.h"

#include <QDebug>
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

QDebug operator<<(QDebug debug, const FailureReason& reason)
{
    const QDebugStateSaver saver(debug);
    debug.nospace().noquote();
    switch (reason.kind) {
    case FailureReason::Kind::other:
        debug << "other " << reason.code;
        if (reason.code > 0)
            debug << ", " << QString::fromStdString(std::generic_category().message(reason.code));
        return debug;
    case FailureReason::Kind::sourceMissing:
        return debug << "sourceMissing";
    case FailureReason::Kind::destinationExists:
        return debug << "destinationExists";
    case FailureReason::Kind::notPermitted:
        return debug << "notPermitted";
    case FailureReason::Kind::sourceLeftBehind:
        return debug << "sourceLeftBehind";
    case FailureReason::Kind::notLighter:
        return debug << "notLighter";
    case FailureReason::Kind::stopped:
        return debug << "stopped";
    case FailureReason::Kind::sourceChanged:
        return debug << "sourceChanged";
    }
    return debug;
}

} // namespace quorvane
