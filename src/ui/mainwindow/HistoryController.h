#pragma once

#include "execution/RunSummary.h"
#include "ui/mainwindow/HistoryRow.h"
#include "ui/mainwindow/HistoryServices.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <cstdint>
#include <memory>

namespace quorvane {

// The state behind the History tab: the newest 200 runs of the journal as rows, whether each can
// still be undone, the files of the runs the user opened, and the undo requests. It never writes the
// journal: reads run on the shared thread pool and come back here; undos are the application's.
//
// Each field notifies when a write changes it; a change of one row notifies `rowsChanged`.
// A reload reads the summaries, rebuilds the rows (statuses and files carried over), re-reads the
// files of open runs, then checks the runs one at a time, newest first; a newer reload, or the
// controller's end, stops the walk before its next check. Results for runs no longer listed are
// dropped. Main thread.
class HistoryController final : public QObject
{
    Q_OBJECT
public:
    static constexpr int limit = 200;

    explicit HistoryController(HistoryServices services, QObject* parent = nullptr);
    ~HistoryController() override;

    const QList<HistoryRow>& rows() const { return m_rows; }
    // From the first reload until its read of the journal has ended, rows read or not: until then
    // the rows are empty because they are not known yet, not because there are none. Later reloads
    // keep the rows they replace.
    bool loading() const { return m_loading; }
    bool couldNotLoad() const { return m_couldNotLoad; }
    const QSet<std::int64_t>& expanded() const { return m_expanded; }
    const QHash<std::int64_t, RunSummary>& summaries() const { return m_summaries; }

    // Reads the journal again; `reloadFinished` follows once its checks are over or it was superseded.
    void reload();
    // Closes the run's file list, or opens it and reads its files (again).
    void toggle(std::int64_t runID);
    // Asks for the run to be undone.
    void undo(std::int64_t runID);
    // Asks for the run to be undone with the files modified since the tidy.
    void restoreModified(std::int64_t runID);

signals:
    void rowsChanged();
    void loadingChanged();
    void couldNotLoadChanged();
    void expandedChanged();
    void summariesChanged();
    // A reload ended: every check of it done, or it stopped for a newer one.
    void reloadFinished();

private:
    struct Reload;

    void setRows(const QList<HistoryRow>& rows);
    void setLoading(bool value);
    void setCouldNotLoad(bool value);
    void setExpanded(const QSet<std::int64_t>& value);
    void setSummaries(const QHash<std::int64_t, RunSummary>& value);
    void applySummaries(const std::shared_ptr<Reload>& reload, const QList<RunSummary>& result);
    void checkNext(const std::shared_ptr<Reload>& reload);
    void loadItems(std::int64_t runID, const std::shared_ptr<Executor>& executor);
    // The row of the run, none when it left the list.
    HistoryRow* row(std::int64_t runID);
    void markUndoing(std::int64_t runID);
    HistoryRowContext rowContext() const;

    HistoryServices m_services;
    QList<HistoryRow> m_rows;
    bool m_loading = false;
    // Whether a read of the journal has ended once.
    bool m_read = false;
    bool m_couldNotLoad = false;
    QSet<std::int64_t> m_expanded;
    QHash<std::int64_t, RunSummary> m_summaries;
    std::shared_ptr<Reload> m_reload;
};

} // namespace quorvane
