#pragma once

#include "execution/UndoConflict.h"

#include <QList>

namespace quorvane {

// What an undo could not put back, in the order the steps were undone (newest first), and how many
// items it put back. `conflicts` is empty when the whole run was undone.
struct UndoReport
{
    QList<UndoConflict> conflicts;
    // The items this undo took back: moved back to their place, or the copy a move or a conversion
    // left beside its original removed or thrown away. An item found back in its place already (put
    // back by hand) does not count, nor does a created folder.
    qint64 putBack = 0;

    friend bool operator==(const UndoReport&, const UndoReport&) = default;
};

} // namespace quorvane
