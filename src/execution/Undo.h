#pragma once

#include "core/Path.h"
#include "execution/Step.h"
#include "execution/UndoAction.h"
#include "execution/UndoAvailability.h"
#include "execution/UndoReport.h"
#include "platform/FileStatus.h"

#include <cstdint>
#include <optional>

namespace quorvane {

class Journal;

// Puts the items of a run back from its journal rows, newest step first, never overwriting anything,
// and tells beforehand whether a run can be put back. Each step's decision comes from its row and the
// disk alone (an UndoAction), then is carried out. The caller holds the journal's lock around undo.
class Undo
{
public:
    explicit Undo(Journal& journal)
        : m_journal(journal)
    {
    }

    // Puts the run back: what cannot be put back is reported as a conflict and its row is marked
    // conflict; without conflict the run is marked undone. With `restoringModified`, files modified
    // since the tidy go back too. Throws JournalError; a file operation that fails is a conflict.
    // As in a run, a step's row is written before its item is touched (state started: the item may
    // be at either place, which the decisions read from the disk), then once more with its outcome:
    // a journal that cannot be written ends the undo before anything of that step moves.
    UndoReport undoSteps(std::int64_t runID, bool restoringModified);

    // Whether the run can be undone; changes nothing. Throws JournalError.
    UndoAvailability availability(std::int64_t runID) const;

    // Whether a move step is one across file systems cut while it removed its source: the copy has
    // the destination's name, the source is partly removed (or not yet at all). Told from the disk
    // and the row alone: the item at the destination is recognisably the step's copy (its file id,
    // or the size and time recorded before the move), it lies on another file system than the item
    // at the source, and everything left at the source is in it with the same contents.
    static bool wasCutRemovingSource(const Step& step);
    // Finishes such a move: the rest of the source goes, and the step gets its file id and becomes
    // done (the row is not written). True when the source is gone.
    static bool finishCutMove(Step& step);

private:
    // Tests reach the decisions one step at a time through this.
    friend struct UndoTestAccess;

    UndoAction checkMove(const Step& step) const;
    UndoAction checkTrash(const Step& step) const;
    UndoAction checkConvert(const Step& step, bool restoringModified) const;
    // Whether the item now at a move step's destination is a new file saved in place of the tidied
    // one (the tidied file exists nowhere else near). `current` is the status of that item.
    bool wasReplacedInPlace(const Step& step, const platform::FileStatus& current) const;
    // Where a trashed item is now: the top-level entry of the right Trash that is the item the step
    // put there, by its inode, the step's source as the Trash's record of where it came from, and
    // the size and time the step recorded of it. checkTrash asks the same of the path the step
    // recorded in the Trash.
    std::optional<Path> findInTrash(const Step& step) const;
    // Removes a folder the run created when it is empty (a lone ".DS_Store" does not count).
    // True when the folder is gone.
    static bool removeEmptiedFolder(const Path& folder);
    // Whether the folder exists and is empty in that sense.
    static bool isEmptied(const Path& folder);
    // Writes the step's row as started, before the undo touches its item. Throws JournalError.
    void markStarted(Step& step);

    // The decision for a move step, once what an interrupted move or undo of it left is gone.
    UndoAction prepareMove(const Step& step, bool restoringModified) const;
    std::optional<UndoConflict::Reason> applyUndoAction(const UndoAction& action, const Step& step);
    static std::optional<UndoConflict::Reason> moveBack(const Path& from, const Path& source,
                                                        const Step& step);

    Journal& m_journal;
};

} // namespace quorvane
