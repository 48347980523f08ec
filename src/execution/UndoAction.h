#pragma once

#include "core/Path.h"
#include "execution/UndoConflict.h"

namespace quorvane {

// What the undo decides for one step. Internal to the executor; its deciding functions are public
// so that their tables can be tested on their own.
struct UndoAction
{
    enum class Kind
    {
        moveBack,   // move the item at `path` back to the step's source
        finishMove, // remove what a move cut while removing its source left there, then moveBack
        removeCopy, // delete the item at `path` for good
        trashCopy,  // move the item at `path` to the Trash
        conflict,   // leave everything, report `reason`
        nothing     // nothing to do: the step counts as undone
    };

    Kind kind = Kind::nothing;
    Path path;                   // for moveBack, finishMove, removeCopy and trashCopy
    UndoConflict::Reason reason; // for conflict

    static UndoAction moveBack(Path from) { return {Kind::moveBack, std::move(from), {}}; }
    static UndoAction finishMove(Path from) { return {Kind::finishMove, std::move(from), {}}; }
    static UndoAction removeCopy(Path at) { return {Kind::removeCopy, std::move(at), {}}; }
    static UndoAction trashCopy(Path at) { return {Kind::trashCopy, std::move(at), {}}; }
    static UndoAction conflict(UndoConflict::Reason reason) { return {Kind::conflict, {}, reason}; }
    static UndoAction nothing() { return {}; }

    friend bool operator==(const UndoAction&, const UndoAction&) = default;
};

} // namespace quorvane
