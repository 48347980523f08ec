#pragma once

#include "execution/JournalError.h"
#include "execution/Run.h"
#include "execution/RunItem.h"
#include "execution/RunSummary.h"
#include "execution/Step.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace quorvane {

// The durable record of what runs do to the user's files: one row of table "run" per executed plan,
// one row of table "step" per file-system step, each committed before the step touches the disk and
// updated once after it.
//
// One SQLite connection, reached only here. Every operation is one statement (a write is one
// transaction, joined by the update left to it, see updateStep), prepared at its first use and kept,
// and runs under the journal's own mutex, so calls from any thread run one at a time (the connection
// is opened without SQLite's own mutex, which would only repeat it). Failures throw JournalError. No
// operation takes lock().
class Journal
{
public:
    // Opens (or creates) the database at `path`, creating its folder when missing, then brings the
    // schema up to date: migration "v1" (tables run and step), then "v2" (run.title), then "v3"
    // (step.sourceSize and step.sourceModified), each applied once and recorded in the table
    // "migration", then makes the indexes of its reads where missing (a journal written before
    // them gets them here; they are recorded as no migration, so an older version still opens it).
    // A file that is not a journal, or a journal with a migration this version does not know, is
    // refused (notAJournal, newerSchema) and left as it was.
    explicit Journal(const QString& path);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // "journal.sqlite" in the application's folder (QStandardPaths::AppDataLocation).
    static QString defaultPath();

    // Not used by the journal itself: held for the whole of a run, an undo and the start-up recovery
    // so that these never interleave. Recursive, so that a run may call the undo while holding it.
    std::recursive_mutex& lock() const { return m_lock; }

    // While one lives, the database stays locked to this connection: its file locks are taken at the
    // next statement and kept, instead of being taken and given back around every commit. Other
    // processes can neither read nor write the journal meanwhile (they wait, then fail as busy);
    // callers of this Journal, on any thread, are not concerned. Runs, undos and the recovery keep
    // one for their whole length. They nest; the locks go when the last one ends, also after a write
    // that failed to take them because another program was using the journal.
    class Exclusive
    {
    public:
        explicit Exclusive(Journal& journal);
        ~Exclusive();
        Exclusive(const Exclusive&) = delete;
        Exclusive& operator=(const Exclusive&) = delete;

    private:
        Journal& m_journal;
    };

    // The run with the highest id, undone or not; none on an empty journal.
    std::optional<Run> latestRun() const;
    std::optional<Run> run(std::int64_t id) const;
    // The newest runs that have at least one move, trash or convert step that did not fail.
    QList<RunSummary> summaries(int limit) const;
    // The run's steps in id order without created folders and failed steps.
    QList<RunItem> items(std::int64_t runId) const;
    // Inserts a run started now with the title (NULL when none); returns its id.
    std::int64_t insertRun(const std::optional<QString>& title);
    // When a committed write must have reached the disk.
    enum class Durability
    {
        byRunEnd,     // at the latest when sync() is next called
        beforeReturn, // before the call returns
    };
    // Inserts the step as a new row (its id is ignored) and sets its id.
    void insertStep(Step& step, Durability durability = Durability::byRunEnd);
    // Puts every committed write on the disk; runs, undos and the recovery call it when they end.
    void sync();
    // When an update is committed.
    enum class Commit
    {
        now,
        // In the transaction of the journal's next write (a step or a run inserted or updated, a run
        // marked undone), so that a run's steps cost one commit each: the update of a step joins the
        // insertion of the next one. Before that write comes, the next read, sync(), the end of an
        // Exclusive and the journal's destruction commit it alone. Until then the row reads as it
        // was, as after a crash between the step's operation and its update: the recovery and the
        // undo find the item by what the row holds. One update waits at a time; a second one commits
        // the first. An operation that fails takes the waiting update with it (the row stays as it
        // was), and a waiting update whose row is gone fails the operation with stepNotFound.
        withNextWrite,
    };
    // Writes the step's state, file id and destination (where the Trash put a trashed item), what its
    // outcome changes, to the row with its id (stepNotFound when there is none); the other columns
    // keep what the insertion wrote.
    void updateStep(const Step& step, Commit commit = Commit::now);
    QList<Step> steps(std::int64_t runId) const;
    // The steps of kind move or convert still in state started: those a crash interrupted.
    QList<Step> startedSteps() const;
    // The runs not undone that have a created folder still live and no item (every other step
    // failed): what a crash leaves of a run cut before its first item was done, in id order.
    QList<std::int64_t> runsWithOnlyCreatedFolders() const;
    // Whether a live step other than `excluding` concerns one of the file ids.
    bool hasOtherLiveStep(std::int64_t excluding, const QList<std::int64_t>& fileIDs) const;
    // Sets the run's undoneAt to now.
    void markUndone(std::int64_t runID);

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
    mutable std::recursive_mutex m_lock;
};

} // namespace quorvane
