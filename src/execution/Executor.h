#pragma once

#include "core/FileOperation.h"
#include "core/Plan.h"
#include "execution/ConversionSteps.h"
#include "execution/ExecutionInterrupted.h"
#include "execution/ExecutionReport.h"
#include "execution/FaultPoint.h"
#include "execution/PlanRejected.h"
#include "execution/Step.h"
#include "execution/UndoAction.h"
#include "execution/UndoAvailability.h"
#include "execution/UndoReport.h"
#include "platform/FileStatus.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace quorvane {

class Journal;

// Carries out approved plans on disk under the journal, puts runs back, and cleans up after a crash.
//
// A run checks the plan once more, opens a run row and performs the operations in plan order, each
// journalled as a step row inserted as started before the disk is touched and updated to done or
// failed right after. A failing operation does not stop the run; a failing journal does. Nothing is
// ever overwritten: every move, including those of an undo, is an exclusive rename.
//
// run, recoverInterruptedSteps and undo are synchronous and hold the journal's lock for their whole
// duration, so they never overlap; call them off the GUI thread. undoAvailability takes no lock.
class Executor
{
public:
    explicit Executor(std::shared_ptr<Journal> journal, ConversionSteps conversions = {},
                      FaultInjection faultInjection = {});

    Journal& journal() const { return *m_journal; }
    // The hook called at each fault point of a run; the application has none.
    void setFaultInjection(FaultInjection hook) { m_faultInjection = std::move(hook); }

    // Runs the plan. `progress` is called after each attempted operation with the number attempted
    // so far; `shouldStop` is asked before each operation and handed to the conversions. When every
    // attempted operation failed (a run that attempted nothing included), the run is undone at once:
    // its empty created folders go and it is marked undone.
    // Throws PlanRejected (nothing journalled), the JournalError of inserting the run row, or
    // ExecutionInterrupted when the journal fails later.
    ExecutionReport run(const Plan& plan, const std::optional<QString>& title = std::nullopt,
                        const std::function<void(int)>& progress = {}, const StopCheck& shouldStop = {});

    // At start-up: removes the temporaries of the move and convert steps a crash left started, and
    // finishes the moves across file systems a crash cut while they removed their source (see
    // finishCutMove; their rows become done). The other rows stay started; the undo treats them as
    // live. Throws JournalError.
    void recoverInterruptedSteps();

    // Puts the items of a run back, newest step first, never overwriting anything: what cannot be
    // put back is reported as a conflict and its row is marked conflict. Without conflict the run is
    // marked undone. With `restoringModified`, files modified since the tidy go back too. Throws
    // JournalError; a file operation that fails is a conflict, never an error.
    UndoReport undo(std::int64_t runID, bool restoringModified = false);

    // Whether the run can be undone, from the journal and the disk; changes nothing. Throws
    // JournalError.
    UndoAvailability undoAvailability(std::int64_t runID) const;

private:
    // Tests reach the undo's decisions one step at a time through this.
    friend struct ExecutorTestAccess;

    // The undo's decisions, one step at a time (see Undo.cpp).
    UndoAction checkMove(const Step& step) const;
    UndoAction checkTrash(const Step& step) const;
    UndoAction checkConvert(const Step& step, bool restoringModified) const;
    // Whether the item now at a move step's destination is a new file saved in place of the tidied
    // one (the tidied file exists nowhere else near). `current` is the status of that item.
    bool wasReplacedInPlace(const Step& step, const platform::FileStatus& current) const;
    // Where a trashed item is now: the top-level entry of the right Trash with the step's inode.
    std::optional<Path> findInTrash(const Step& step) const;
    // Removes a folder the run created when it is empty (a lone ".DS_Store" does not count).
    // True when the folder is gone.
    static bool removeEmptiedFolder(const Path& folder);

    struct Loop;
    void performOperations(const Plan& plan, Loop& loop);
    void perform(const FileOperation& operation, Loop& loop);
    void performMove(const Path& source, const Path& destination, Loop& loop);
    void performTrash(const Path& source, std::int64_t runID);
    void performConvert(const Path& source, const Path& destination, const FileOperation& operation,
                        std::int64_t runID, const StopCheck& shouldStop);
    void convert(const Path& source, const Path& temporary, const Path& destination,
                 std::optional<int> maxPixelSide, const StopCheck& shouldStop) const;
    void hook(FaultPoint point) const;

    UndoReport undoSteps(std::int64_t runID, bool restoringModified);
    std::optional<UndoConflict::Reason> undoMove(const Step& step, bool restoringModified);
    std::optional<UndoConflict::Reason> applyUndoAction(const UndoAction& action, const Step& step);
    static std::optional<UndoConflict::Reason> moveBack(const Path& from, const Path& source,
                                                        const Step& step);
    // Whether a move step is one across file systems cut while it removed its source: the copy has
    // the destination's name, the source is partly removed (or not yet at all). Told from the disk
    // and the row alone: the item at the destination is recognisably the step's copy (its file id,
    // or the size and time recorded before the move), it lies on another file system than the item
    // at the source, and everything left at the source is in it with the same contents.
    static bool wasCutRemovingSource(const Step& step);
    // Finishes such a move: the rest of the source goes, and the step gets its file id and becomes
    // done (the row is not written). True when the source is gone.
    static bool finishCutMove(Step& step);

    std::shared_ptr<Journal> m_journal;
    ConversionSteps m_conversions;
    FaultInjection m_faultInjection;
};

} // namespace quorvane
