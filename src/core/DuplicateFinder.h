#pragma once

#include "core/Path.h"
#include "platform/FileStatus.h"

#include <QByteArray>
#include <QList>
#include <functional>
#include <optional>
#include <vector>

namespace quorvane {

// Finds, among selected files, the groups whose contents are byte for byte identical, the copy to
// keep first in each group. Synchronous: callers run it off the main thread and stop it through
// their cancellation test.
//
// Only regular, non-empty files that share their size with another candidate are ever opened. Small
// files are hashed whole the first time they are read. Within a size of larger files, digests of
// each file's first block, then of its last block, set apart the files that differ there; only
// files that still have a twin are hashed whole, several at once. Contents are
// compared through SHA-256 digests, read in chunks of 128 KiB (a chunk read by a reader stays in
// its processor's cache while it is hashed, and few pages of memory are taken).
class DuplicateFinder
{
public:
    using IsCancelled = std::function<bool()>;
    using Group = QList<Path>;
    // The statuses of selected files in their order (none for a file that cannot be read).
    using Statuses = std::vector<std::optional<platform::FileStatus>>;

    // How the work is spread; the groups do not depend on it.
    struct Tuning
    {
        int threads = 0;              // files read at once; 0 picks from the processor count
        qsizetype firstBlock = 4096;  // bytes compared before a file is hashed to its end
        qsizetype wholeBelow = 16384; // files smaller than this are read and hashed whole at once
        // First and last blocks of many files opened, checked, read and closed together through
        // io_uring where the kernel offers it; false reads them file by file, as the search does
        // wherever io_uring is not to be had.
        bool inBatches = true;
    };

    static constexpr qsizetype chunkSize = 131072;

    // The groups of identical files, in the selection order of their earliest member. Empty when
    // nothing is duplicated or when the search was cancelled (never a partial answer).
    // isCancelled is only ever asked on the calling thread.
    static QList<Group> groups(const QList<Path>& files, const IsCancelled& isCancelled);
    static QList<Group> groups(const QList<Path>& files, const IsCancelled& isCancelled,
                               const Tuning& tuning);
    // The same, the statuses of the files read on the way handed back (also when cancelled), so
    // that the plan built from the groups need not read them again.
    static QList<Group> groups(const QList<Path>& files, const IsCancelled& isCancelled, const Tuning& tuning,
                               Statuses& statuses);

    // The SHA-256 digest (32 bytes) of a file's content; none when the file cannot be opened or read,
    // when the item is not a regular file (a link to one is followed), or when the search was
    // cancelled (asked before the first read and after every chunk).
    static std::optional<QByteArray> digest(const Path& file, const IsCancelled& isCancelled);
};

} // namespace quorvane
