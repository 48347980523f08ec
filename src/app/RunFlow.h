#pragma once

#include "app/CompressionSizes.h"
#include "app/RunError.h"
#include "app/Task.h"
#include "core/Plan.h"
#include "core/RuleAction.h"
#include "execution/ExecutionReport.h"
#include "statistics/MeasuredAction.h"
#include "ui/preview/RunProgress.h"
#include "ui/preview/ToastCapsule.h"
#include "ui/preview/ToastContent.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <variant>

namespace quorvane {

namespace platform {
class Clock;
}
class Coordinator;
class Executor;
class Statistics;

// The step from a confirmed preview to files moved: the checked plan goes to the executor on a
// worker thread, the progress toast shows after a short wait with "Arrêter", and the end of the run
// becomes one result toast, the run to undo, a history change and a statistics event.
//
// The coordinator owns the flow and delegates its operations to it; the flow writes the
// coordinator's fields (run, preview, undoableRun, historyChanges). Main thread, apart from
// `performRun`. Destroying the flow stops a run under way and waits for its worker to end.
class RunFlow final : public QObject
{
    Q_OBJECT
public:
    using Result = std::variant<ExecutionReport, RunError>;

    // What the worker thread needs of a run, captured when it starts: it reads nothing else.
    struct Job
    {
        Plan plan;
        std::optional<RuleAction> action; // the action that planned it, to plan again when it asks
        QList<Path> selection;
        std::shared_ptr<Executor> executor;
        QString title;
        Task task; // cancelled: the executor stops between two operations
    };

    RunFlow(Coordinator& coordinator, platform::Clock& clock, Statistics* statistics);
    ~RunFlow() override;

    // The preview's "Valider" (Return): runs its checked operations, unless there are none, no
    // executor, or a run or an undo is under way.
    void startRun();
    // "Arrêter" and Escape during a run: the executor stops before its next operation.
    void stopRun();
    // The preview's "Fermer" (Escape): back to the rosette of the same selection, nothing run.
    void closePreview();
    // The progress of the run under way; none between runs.
    RunProgress* runProgress() const { return m_progress; }

    // The run itself, on the worker thread: plans duplicates and clean-up again (nothing left: the
    // selection changed), then hands the plan to the executor. Never throws.
    static Result performRun(const Job& job, const std::function<void(int)>& progress);

    // The result toast of a run that returned a report; `plan` is the checked plan as it was
    // before the refresh.
    static ToastContent resultToast(const Plan& plan, const ExecutionReport& report);
    // The sizes of a size reduction's originals and copies, counting the completed operations
    // only; none when one of them is no reduction, when none completed, or when nothing was saved.
    static std::optional<CompressionSizes> compressionSizes(const QList<FileOperation>& operations,
                                                            const QList<ExecutionReport::Failure>& failures,
                                                            int attempted);
    // The sum of the files' sizes; a file whose size cannot be read counts 0.
    static qint64 totalSize(const QList<Path>& files);

    // While a run finishes, message toasts that the actions waiting for the end of the run show are
    // kept and shown after the result toast has had its time: `show` shows one, and `seconds` is
    // how long it stays. Answers whether it kept the toast.
    bool holdToast(std::function<void()> show, double seconds);

private:
    // The preview's model and view go with it, once the event that closed it has been handled
    // (either may be what called).
    void dropPreview();
    void showProgressToast();
    void finishRun(const Result& result, const QString& title, const MeasuredAction& measured,
                   const Plan& plan);
    void report(const Result& result, const QString& title, const Plan& plan);
    void showHeldToasts(double afterSeconds);

    Coordinator& m_coordinator;
    platform::Clock& m_clock;
    Statistics* m_statistics;
    QPointer<RunProgress> m_progress;
    QObject* m_progressWait = nullptr; // the delayed progress toast's timer context
    std::optional<Task> m_task;
    std::jthread m_worker;
    bool m_isHoldingToasts = false;
    QList<std::pair<std::function<void()>, double>> m_heldToasts; // how to show each, its time
};

} // namespace quorvane
