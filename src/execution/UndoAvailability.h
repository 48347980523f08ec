#pragma once

#include "core/Path.h"

#include <QList>

namespace quorvane {

// Whether a run can still be undone, as the history asks it.
struct UndoAvailability
{
    // Declared in this order.
    enum class Kind
    {
        blocked,      // `count` steps would give a conflict
        modified,     // some tidied files were modified since; `files` holds their current paths
        available,    // every step can be put back
        alreadyUndone // the run was undone
    };

    Kind kind = Kind::available;
    int count = 0;     // for blocked
    QList<Path> files; // for modified

    static UndoAvailability blocked(int count) { return {Kind::blocked, count, {}}; }
    static UndoAvailability modified(QList<Path> files) { return {Kind::modified, 0, std::move(files)}; }
    static UndoAvailability available() { return {Kind::available, 0, {}}; }
    static UndoAvailability alreadyUndone() { return {Kind::alreadyUndone, 0, {}}; }

    friend bool operator==(const UndoAvailability&, const UndoAvailability&) = default;
};

} // namespace quorvane
