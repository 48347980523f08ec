/*
 * Carries an undo from the main thread to a worker and back. The main thread withdraws the run
 * from the offer and marks the coordinator as undoing, the worker calls the executor, and a queued
 * call returns the result to the main thread. There the worker is joined, the mark cleared and the
 * outcome shown. Coordinator state is touched on the main thread alone, so it needs no lock here.
 */
#include "app/UndoFlow.h"

#include "app/Coordinator.h"
#include "execution/Executor.h"
#include "statistics/Statistics.h"
#include "ui/preview/ToastView.h"

#include <QLoggingCategory>
#include <variant>

namespace quorvane {

Q_LOGGING_CATEGORY(undoLog, "quorvane.annulation")

UndoFlow::UndoFlow(Coordinator& coordinator, Statistics* statistics)
    : QObject(&coordinator)
    , m_coordinator(coordinator)
    , m_statistics(statistics)
{
}

// The thread member is joined before the QObject base goes, so the worker can still post to this
// object; a call left in the queue is then discarded with it.
UndoFlow::~UndoFlow() = default;

bool UndoFlow::undo(std::int64_t runID, bool restoringModified)
{
    if (m_coordinator.isBusy()) {
        m_coordinator.showBusyToast();
        return false;
    }
    // The worker's copy of this pointer keeps the executor alive until the undo ends.
    const std::shared_ptr<Executor> executor = m_coordinator.executor();
    if (!executor)
        return false;

    // The same run is no longer offered while it is being undone.
    std::optional<UndoableRun> kept;
    // When run 7 is undone from the history while run 9 is on offer, `kept` stays empty and 9
    // remains offered.
    if (m_coordinator.undoableRun() && m_coordinator.undoableRun()->id == runID) {
        kept = m_coordinator.undoableRun();
        m_coordinator.setUndoableRun(std::nullopt);
        m_coordinator.releaseUndoHotKey();
    }
    m_coordinator.setUndoing(true);

    if (m_worker.joinable())
        m_worker.join();
    m_worker = std::jthread([this, executor, runID, restoringModified, kept] {
        std::variant<UndoReport, QString> result;
        try {
            result = executor->undo(runID, restoringModified);
        } catch (const std::exception& error) {
            // An exception leaving the thread function would end the program, so it travels back
            // as text, for the log and not for the toast.
            result = QString::fromUtf8(error.what());
        }
        QMetaObject::invokeMethod(
            this,
            [this, result, kept] {
                // Posting this call was the worker's last act, so the join is short.
                m_worker.join();
                m_coordinator.setUndoing(false);
                m_coordinator.setHistoryChanges(m_coordinator.historyChanges() + 1);
                ToastContent content;
                if (const auto* failure = std::get_if<QString>(&result)) {
                    qCWarning(undoLog) << "Annulation impossible :" << *failure;
                    if (m_statistics)
                        m_statistics->send(
                            StatisticsEvent{StatisticsEvent::Error{StatisticsErrorCode::undoFailed}});
                    if (kept)
                        m_coordinator.setUndoableRun(kept);
                    content = ToastContent::failure(tr("L'annulation n'a pas pu se faire."));
                } else {
                    const UndoReport& report = std::get<UndoReport>(result);
                    if (m_statistics)
                        m_statistics->send(StatisticsEvent{StatisticsEvent::Plain::planUndone});
                    // With conflicts some files were not put back, so the run is offered again;
                    // without any, it stays withdrawn.
                    if (!report.conflicts.isEmpty() && kept)
                        m_coordinator.setUndoableRun(kept);
                    content = ToastContent::afterUndo(report);
                }
                m_coordinator.showToast(content);
            },
            Qt::QueuedConnection);
    });
    return true;
}

void UndoFlow::undoLastRun()
{
    if (const std::optional<UndoableRun> last = m_coordinator.undoableRun())
        undo(last->id, false);
}

} // namespace quorvane
