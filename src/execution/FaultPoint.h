#pragma once

#include <QHashFunctions>
#include <functional>

namespace quorvane {

// The points at which an optional fault hook is called while a step runs. The hook returns nothing
// and cannot change the course of the operation; it lets a test act on the disk at these moments.
enum class FaultPoint
{
    beforeOperation,        // the step's row is inserted as started; the disk is untouched
    beforeJournalUpdate,    // the operation succeeded; the row is about to become done
    afterCopy,              // across file systems: the copy sits complete at its temporary name
    afterCrossVolumeRename, // across file systems: the copy has its name; the source is still there
    sourcePartlyRemoved,    // across file systems, a folder: one more entry gone from the source
};

inline size_t qHash(FaultPoint point, size_t seed = 0)
{
    return ::qHash(static_cast<int>(point), seed);
}

// The hook; an empty function is no hook. Called on the thread that runs the step.
using FaultInjection = std::function<void(FaultPoint)>;

} // namespace quorvane
