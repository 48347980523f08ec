#pragma once

#include "core/FileOperation.h"
#include "core/Plan.h"
#include "execution/ConversionRegistry.h"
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
// failed after (a move's done goes into the journal with the next step's row, or at the end of the
// run: one commit a move). A failing operation does not stop the run; a failing journal does.
// Nothing is ever overwritten: every move, including those of an undo, is an exclusive rename.
//
// run, recoverInterruptedSteps and undo are synchronous and hold the journal's lock for their whole
// duration, so they never overlap; call them off the GUI thread. undoAvailability takes no lock.
class Executor
{
public:
    explicit Executor(std::shared_ptr<Journal> journal, ConversionRegistry conversions = {},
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
    // finishes the moves across file systems a crash cut while they removed their source
    // (Undo::finishCutMove; their rows become done). The other rows stay started; the undo treats them as
    // live. A run that a crash cut before any item was done, when only folders had been created, is put
    // back as a run where everything failed is: its created folders go where still empty and it is
    // marked undone (it had nothing to offer for undo). Throws JournalError.
    void recoverInterruptedSteps();

    // Puts the items of a run back through Undo, newest step first, never overwriting anything: what cannot
    // be put back is reported as a conflict and its row is marked conflict. Without conflict the run is
    // marked undone. With `restoringModified`, files modified since the tidy go back too. Throws
    // JournalError; a file operation that fails is a conflict, never an error.
    UndoReport undo(std::int64_t runID, bool restoringModified = false);

    // Whether the run can be undone, from the journal and the disk; changes nothing. Throws
    // JournalError.
    UndoAvailability undoAvailability(std::int64_t runID) const;

private:
    struct Loop;
    void performOperations(const Plan& plan, Loop& loop);
    void perform(const FileOperation& operation, Loop& loop);
    void performMove(const Path& source, const Path& destination, Loop& loop);
    void performTrash(const Path& source, Loop& loop);
    void performConvert(const Path& source, const Path& destination, const FileOperation& operation,
                        std::int64_t runID, const StopCheck& shouldStop);
    void hook(FaultPoint point) const;

    std::shared_ptr<Journal> m_journal;
    ConversionRegistry m_conversions;
    FaultInjection m_faultInjection;
};

} // namespace quorvane
