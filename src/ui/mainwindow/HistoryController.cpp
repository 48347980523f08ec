#include "ui/mainwindow/HistoryController.h"

#include "execution/Executor.h"
#include "execution/Journal.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>

namespace quorvane {

namespace {

// Runs `work` on the shared pool and hands its result to `done` on the owner's thread; nothing comes
// back once the owner is gone (the watcher goes with it).
template <typename Work, typename Done>
void inBackground(QObject* owner, Work work, Done done)
{
    using Result = std::invoke_result_t<Work>;
    auto* watcher = new QFutureWatcher<Result>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner,
                     [watcher, done = std::move(done)]() mutable {
                         watcher->deleteLater();
                         done(watcher->result());
                     });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

} // namespace

struct HistoryController::Reload
{
    std::shared_ptr<Executor> executor;
    QList<std::int64_t> toCheck; // newest first
    qsizetype next = 0;
    bool cancelled = false;
};

HistoryController::HistoryController(HistoryServices services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

HistoryController::~HistoryController()
{
    if (m_reload)
        m_reload->cancelled = true;
}

void HistoryController::reload()
{
    if (m_reload)
        m_reload->cancelled = true;
    std::shared_ptr<Executor> executor = m_services.executor ? m_services.executor() : nullptr;
    if (!executor) {
        m_reload.reset();
        setLoading(false);
        setCouldNotLoad(true);
        emit reloadFinished();
        return;
    }
    auto reload = std::make_shared<Reload>();
    reload->executor = executor;
    m_reload = reload;
    setLoading(!m_read);
    inBackground(
        this,
        [executor]() -> std::optional<QList<RunSummary>> {
            try {
                return executor->journal().summaries(limit);
            } catch (const std::exception&) {
                return std::nullopt;
            }
        },
        [this, reload](const std::optional<QList<RunSummary>>& result) {
            m_read = true;
            if (!result) {
                setCouldNotLoad(true);
                setLoading(false);
                emit reloadFinished();
                return;
            }
            applySummaries(reload, *result);
        });
}

void HistoryController::applySummaries(const std::shared_ptr<Reload>& reload, const QList<RunSummary>& result)
{
    setCouldNotLoad(false);
    QHash<std::int64_t, RunSummary> byID;
    for (const RunSummary& summary : result)
        byID.insert(summary.id, summary);
    setSummaries(byID);

    QHash<std::int64_t, HistoryRow> previous;
    for (const HistoryRow& row : std::as_const(m_rows))
        previous.insert(row.id, row);
    const HistoryRowContext context = rowContext();
    QList<HistoryRow> rows;
    rows.reserve(result.size());
    for (const RunSummary& summary : result)
        rows.append(makeHistoryRow(summary, previous, context));
    setRows(rows);
    setLoading(false);

    for (const std::int64_t runID : std::as_const(m_expanded))
        loadItems(runID, reload->executor);

    for (const RunSummary& summary : result)
        if (!summary.undoneAt)
            reload->toCheck.append(summary.id);
    checkNext(reload);
}

void HistoryController::checkNext(const std::shared_ptr<Reload>& reload)
{
    if (reload->cancelled || reload->next >= reload->toCheck.size()) {
        emit reloadFinished();
        return;
    }
    const std::int64_t runID = reload->toCheck.at(reload->next++);
    inBackground(
        this,
        [executor = reload->executor, runID]() -> std::optional<UndoAvailability> {
            try {
                return executor->undoAvailability(runID);
            } catch (const std::exception&) {
                return std::nullopt;
            }
        },
        [this, reload, runID](const std::optional<UndoAvailability>& availability) {
            if (HistoryRow* target = row(runID)) {
                const HistoryRow::Status before = target->status;
                target->applyAvailability(availability);
                if (target->status != before)
                    emit rowsChanged();
            }
            checkNext(reload);
        });
}

void HistoryController::toggle(std::int64_t runID)
{
    QSet<std::int64_t> expanded = m_expanded;
    if (expanded.remove(runID)) {
        setExpanded(expanded);
        return;
    }
    expanded.insert(runID);
    setExpanded(expanded);
    if (std::shared_ptr<Executor> executor = m_services.executor ? m_services.executor() : nullptr)
        loadItems(runID, executor);
}

void HistoryController::loadItems(std::int64_t runID, const std::shared_ptr<Executor>& executor)
{
    inBackground(
        this,
        [executor, runID] {
            try {
                return executor->journal().items(runID);
            } catch (const std::exception&) {
                return QList<RunItem>();
            }
        },
        [this, runID](const QList<RunItem>& items) {
            if (HistoryRow* target = row(runID)) {
                target->setItems(items);
                emit rowsChanged();
            }
        });
}

void HistoryController::undo(std::int64_t runID)
{
    if (m_services.undo && m_services.undo(runID, false))
        markUndoing(runID);
}

void HistoryController::restoreModified(std::int64_t runID)
{
    if (m_services.undo && m_services.undo(runID, true))
        markUndoing(runID);
}

void HistoryController::markUndoing(std::int64_t runID)
{
    if (HistoryRow* target = row(runID)) {
        target->status = HistoryRow::Status::undoing();
        emit rowsChanged();
    }
}

HistoryRow* HistoryController::row(std::int64_t runID)
{
    for (HistoryRow& row : m_rows)
        if (row.id == runID)
            return &row;
    return nullptr;
}

HistoryRowContext HistoryController::rowContext() const
{
    HistoryRowContext context;
    context.isUndoing = m_services.isUndoing && m_services.isUndoing();
    context.symbolFor = m_services.symbolFor;
    if (m_services.now)
        context.now = m_services.now();
    return context;
}

void HistoryController::setRows(const QList<HistoryRow>& rows)
{
    if (rows == m_rows)
        return;
    m_rows = rows;
    emit rowsChanged();
}

void HistoryController::setLoading(bool value)
{
    if (value == m_loading)
        return;
    m_loading = value;
    emit loadingChanged();
}

void HistoryController::setCouldNotLoad(bool value)
{
    if (value == m_couldNotLoad)
        return;
    m_couldNotLoad = value;
    emit couldNotLoadChanged();
}

void HistoryController::setExpanded(const QSet<std::int64_t>& value)
{
    if (value == m_expanded)
        return;
    m_expanded = value;
    emit expandedChanged();
}

void HistoryController::setSummaries(const QHash<std::int64_t, RunSummary>& value)
{
    if (value == m_summaries)
        return;
    m_summaries = value;
    emit summariesChanged();
}

} // namespace quorvane
