#pragma once

#include <QObject>
#include <cstdint>
#include <optional>
#include <thread>

namespace quorvane {

class Coordinator;
class Statistics;

// Taking a tidy back, from the result toast, Ctrl+Z, the tray menu or the history: refuses while a
// run or another undo is under way, puts the run's files back on a worker thread, keeps the run that
// the menu and Ctrl+Z offer consistent, and ends with one toast, a history change and a statistics
// event. An undo cannot be cancelled: destroying the flow waits for the one under way.
//
// The coordinator owns the flow and delegates to it. Main thread.
class UndoFlow final : public QObject
{
    Q_OBJECT
public:
    UndoFlow(Coordinator& coordinator, Statistics* statistics);
    ~UndoFlow() override;

    // Undoes the journal run; the toast counts the items this undo put back. `restoringModified`
    // puts back also the files modified since the tidy. Answers whether the undo started: not while
    // busy (the busy toast says why) nor without an executor (nothing shown).
    bool undo(std::int64_t runID, bool restoringModified);
    // The run the menu and Ctrl+Z offer, when there is one.
    void undoLastRun();

private:
    Coordinator& m_coordinator;
    Statistics* m_statistics;
    std::jthread m_worker;
};

} // namespace quorvane
