#pragma once

#include "core/Path.h"
#include "execution/FailureReason.h"

#include <QHashFunctions>

namespace quorvane {

// One step that an undo could not put back, by the place its item should have returned to.
struct UndoConflict
{
    struct Reason
    {
        // Declared in this order.
        enum class Kind
        {
            failed,             // the undo's own file operation failed, for `failure`
            originalPlaceTaken, // something else now has the item's old name
            itemMissing,        // the item is no longer where the run put it
            modifiedSinceTidy,  // the item at the run's destination may not be the tidied one any more
        };

        Kind kind = Kind::itemMissing;
        FailureReason failure; // meaningful for failed only

        Reason() = default;
        Reason(Kind k)
            : kind(k)
        {
        }
        static Reason failed(FailureReason reason)
        {
            Reason result(Kind::failed);
            result.failure = reason;
            return result;
        }
        friend bool operator==(const Reason& a, const Reason& b)
        {
            return a.kind == b.kind && (a.kind != Kind::failed || a.failure == b.failure);
        }
    };

    Path source; // the step's source
    Reason reason;

    friend bool operator==(const UndoConflict&, const UndoConflict&) = default;
};

inline size_t qHash(const UndoConflict::Reason& reason, size_t seed = 0)
{
    seed = qHashMulti(seed, static_cast<int>(reason.kind));
    return reason.kind == UndoConflict::Reason::Kind::failed ? qHash(reason.failure, seed) : seed;
}

inline size_t qHash(const UndoConflict& conflict, size_t seed = 0)
{
    return qHashMulti(seed, conflict.source, conflict.reason);
}

} // namespace quorvane
