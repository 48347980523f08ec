#pragma once

#include "execution/UndoConflict.h"

#include <QList>

namespace quorvane {

// What an undo could not put back, in the order the steps were undone (newest first). Empty when
// the whole run was undone.
struct UndoReport
{
    QList<UndoConflict> conflicts;

    friend bool operator==(const UndoReport&, const UndoReport&) = default;
};

} // namespace quorvane
