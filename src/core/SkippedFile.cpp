#include "core/SkippedFile.h"

namespace quorvane {

SkippedFile SkippedFile::unreadable(const QByteArray& systemPath)
{
    return SkippedFile{displayedPath(systemPath), Reason::Kind::unreadableName};
}

size_t qHash(const SkippedFile::Reason& reason, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, static_cast<int>(reason.kind));
    if (reason.kind == SkippedFile::Reason::Kind::refused)
        seed = qHash(reason.violation, seed);
    return seed;
}

size_t qHash(const SkippedFile& skipped, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, skipped.file);
    return qHash(skipped.reason, seed);
}

} // namespace quorvane
