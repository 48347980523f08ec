#include "app/RunFlow.h"

#include "app/Coordinator.h"
#include "app/FloatingPanel.h"
#include "app/UsageStatistics.h"
#include "execution/Executor.h"
#include "platform/Clock.h"
#include "statistics/Statistics.h"
#include "ui/foundation/Motion.h"
#include "ui/preview/PlanPreviewModel.h"
#include "ui/preview/ProgressToastView.h"
#include "ui/preview/RunProgress.h"
#include "ui/preview/ToastView.h"
#include "ui/rosette/RosaceModel.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <algorithm>
#include <chrono>

namespace quorvane {

Q_LOGGING_CATEGORY(runLog, "quorvane.rangement")

namespace {

bool allOfKind(const QList<FileOperation>& operations, FileOperation::Kind kind)
{
    return std::all_of(operations.cbegin(), operations.cend(),
                       [kind](const FileOperation& operation) { return operation.kind == kind; });
}

void send(Statistics* statistics, StatisticsEvent event)
{
    if (statistics)
        statistics->send(event);
}

StatisticsErrorCode errorCode(RunError::Kind kind)
{
    switch (kind) {
    case RunError::Kind::interrupted:
        return StatisticsErrorCode::runInterrupted;
    case RunError::Kind::selectionChanged:
        return StatisticsErrorCode::selectionChanged;
    case RunError::Kind::refused:
        break;
    }
    return StatisticsErrorCode::runRefused;
}

} // namespace

RunFlow::RunFlow(Coordinator& coordinator, platform::Clock& clock, Statistics* statistics)
    : QObject(&coordinator)
    , m_coordinator(coordinator)
    , m_clock(clock)
    , m_statistics(statistics)
{
}

RunFlow::~RunFlow()
{
    // The worker touches the executor and posts to this flow: it must end first.
    if (m_task)
        m_task->cancel();
    if (m_worker.joinable())
        m_worker.join();
}

void RunFlow::startRun()
{
    PlanPreviewModel* preview = m_coordinator.preview();
    if (!preview || !preview->hasCheckedOperations())
        return;
    if (!m_coordinator.executor() || m_coordinator.run() || m_coordinator.isUndoing())
        return;
    const Plan plan = preview->checkedPlan();
    if (plan.operations.isEmpty())
        return;

    const QString title = preview->content().title;
    const std::optional<RuleAction> action = m_coordinator.previewAction();
    const MeasuredAction measured = UsageStatistics::measuredAction(action, plan.operations);
    if (const std::optional<Task>& analysis = m_coordinator.analysis())
        analysis->cancel();

    m_coordinator.hideQuickLook();
    m_coordinator.previewPanel()->hide();
    dropPreview();

    delete m_progress;
    m_progress = new RunProgress(plan.operations.size(), this);
    const Task task;
    m_task = task;
    m_coordinator.setRun(task);

    delete m_progressWait;
    m_progressWait = new QObject(this);
    const auto wait =
        std::chrono::milliseconds(Tokens::Motion::milliseconds(Tokens::Motion::standard().durationSlow));
    m_clock.singleShot(wait, m_progressWait, [this] { showProgressToast(); });

    Job job{plan, action, m_coordinator.selection(), m_coordinator.executor(), title, task};
    if (m_worker.joinable())
        m_worker.join();
    m_worker = std::jthread([this, job = std::move(job), measured, progress = m_progress] {
        const Result result = performRun(job, [this, progress](int done) {
            QMetaObject::invokeMethod(
                this,
                [progress, done] {
                    if (progress)
                        progress->report(done);
                },
                Qt::QueuedConnection);
        });
        QMetaObject::invokeMethod(
            this,
            [this, result, title = job.title, measured, plan = job.plan] {
                finishRun(result, title, measured, plan);
            },
            Qt::QueuedConnection);
    });
}

void RunFlow::dropPreview()
{
    PlanPreviewModel* preview = m_coordinator.preview();
    if (!preview)
        return;
    m_coordinator.setPreview(nullptr);
    if (QWidget* view = m_coordinator.previewPanel()->content())
        view->deleteLater();
    preview->deleteLater();
}

void RunFlow::stopRun()
{
    if (const std::optional<Task>& run = m_coordinator.run())
        run->cancel();
}

void RunFlow::closePreview()
{
    if (PlanPreviewModel* preview = m_coordinator.preview()) {
        send(m_statistics, StatisticsEvent{StatisticsEvent::PreviewClosed{UsageStatistics::measuredAction(
                               m_coordinator.previewAction(), preview->checkedPlan().operations)}});
    }
    // The preview goes once the rosette has the keyboard: hidden first, it would leave the keyboard
    // to whichever window the desktop chose (the settings, when open), and the rosette would come
    // back without it. Its view shows until then and goes with the model it draws.
    FloatingPanel* panel = m_coordinator.previewPanel();
    if (PlanPreviewModel* preview = m_coordinator.preview()) {
        m_coordinator.setPreview(nullptr);
        // Nothing it still says reaches the shell.
        QObject::disconnect(preview, nullptr, &m_coordinator, nullptr);
        if (QWidget* view = panel->content())
            preview->setParent(view);
        else
            preview->deleteLater();
        panel->dropContentOnceHidden();
    }
    m_coordinator.hideQuickLook();
    m_coordinator.rosace()->setScope(m_coordinator.selectionLabel());
    m_coordinator.setScopeAction(std::nullopt);
    m_coordinator.setUsualPending(false);
    m_coordinator.rosacePanel()->presentInPlaceOf(panel);
}

RunFlow::Result RunFlow::performRun(const Job& job, const std::function<void(int)>& progress)
{
    Plan plan = job.plan;
    if (job.action) {
        plan = job.action->refreshedPlan(plan, job.selection, [] { return false; });
        if (plan.operations.isEmpty())
            return RunError{RunError::Kind::selectionChanged};
    }
    try {
        return job.executor->run(plan, job.title, progress, [task = job.task] { return task.isCancelled(); });
    } catch (const ExecutionInterrupted& interrupted) {
        return RunError{RunError::Kind::interrupted, interrupted.runID};
    } catch (const std::exception& error) {
        qCWarning(runLog) << "Rangement refusé :" << error.what();
        return RunError{RunError::Kind::refused};
    }
}

void RunFlow::showProgressToast()
{
    if (!m_progress)
        return;
    if (const std::optional<Task>& dismissal = m_coordinator.toastDismissal()) {
        dismissal->cancel();
        m_coordinator.setToastDismissal(std::nullopt);
    }
    m_coordinator.releaseUndoHotKey();
    auto* toast = new ProgressToastView(m_progress);
    connect(toast, &ProgressToastView::stopRequested, this, &RunFlow::stopRun);
    m_coordinator.placeToast(toast, tr("Rangement en cours"));
    QPointer<RunFlow> weak(this);
    m_coordinator.registerStopHotKey([weak] {
        if (weak)
            weak->stopRun();
    });
}

void RunFlow::finishRun(const Result& result, const QString& title, const MeasuredAction& measured,
                        const Plan& plan)
{
    if (m_worker.joinable())
        m_worker.join();
    delete m_progressWait;
    m_progressWait = nullptr;
    m_coordinator.releaseStopHotKey();

    // The statistics event goes before the actions waiting for the end of the run: a quit among
    // them ends the process with the statistics flushed.
    if (const auto* report = std::get_if<ExecutionReport>(&result)) {
        send(m_statistics,
             StatisticsEvent{StatisticsEvent::PlanValidated{measured, report->succeededCount(),
                                                            report->failures.size(), report->wasStopped}});
    } else {
        send(m_statistics,
             StatisticsEvent{StatisticsEvent::Error{errorCode(std::get<RunError>(result).kind)}});
    }

    // A toast that those actions show (a finished download) waits for the result toast's time.
    m_isHoldingToasts = true;
    m_task.reset();
    m_coordinator.setRun(std::nullopt);
    m_isHoldingToasts = false;
    delete m_progress;
    m_coordinator.setHistoryChanges(m_coordinator.historyChanges() + 1);
    report(result, title, plan);
}

void RunFlow::report(const Result& result, const QString& title, const Plan& plan)
{
    ToastContent content;
    bool undoable = false;
    if (const auto* error = std::get_if<RunError>(&result)) {
        switch (error->kind) {
        case RunError::Kind::interrupted:
            m_coordinator.setUndoableRun(UndoableRun{error->runID, std::nullopt, std::nullopt});
            content = ToastContent::failure(
                tr("Le rangement s'est interrompu. Ce qui a été déplacé peut être annulé."));
            undoable = true;
            break;
        case RunError::Kind::selectionChanged:
            content = ToastContent::failure(
                tr("Les fichiers ont changé depuis l'aperçu. Rien n'a été mis à la corbeille."));
            break;
        case RunError::Kind::refused:
            content = ToastContent::failure(tr("Le rangement n'a pas pu se faire. Rien n'a été déplacé."));
            break;
        }
    } else {
        const auto& executed = std::get<ExecutionReport>(result);
        const int done = executed.succeededCount();
        if (done > 0)
            m_coordinator.setUndoableRun(UndoableRun{executed.runID, done, title});
        content = resultToast(plan, executed);
        undoable = done > 0;
    }
    m_coordinator.showToast(content, undoable);
    showHeldToasts(content.duration());
}

ToastContent RunFlow::resultToast(const Plan& plan, const ExecutionReport& report)
{
    const qint64 done = report.succeededCount();
    const qint64 failed = report.failures.size();
    const QList<FileOperation>& operations = plan.operations;
    if (report.wasStopped)
        return ToastContent::stopped(done, operations.size(), failed, ToastContent::failureReasons(report));
    if (allOfKind(operations, FileOperation::Kind::trash) && failed == 0)
        return ToastContent::binned(done);
    if (allOfKind(operations, FileOperation::Kind::rename) && failed == 0)
        return ToastContent::renamed(done);
    const qint64 notLighter = std::count_if(report.failures.cbegin(), report.failures.cend(),
                                            [](const ExecutionReport::Failure& failure) {
                                                return failure.reason.kind == FailureReason::Kind::notLighter;
                                            });
    if (allOfKind(operations, FileOperation::Kind::convert) && failed == notLighter) {
        if (const std::optional<CompressionSizes> sizes =
                compressionSizes(operations, report.failures, report.attemptedCount))
            return ToastContent::compressed(done, sizes->before, sizes->after, failed);
        return done == 0 ? ToastContent::alreadyLight(failed) : ToastContent::converted(done);
    }
    return ToastContent::tidied(done, failed, ToastContent::failureReasons(report));
}

std::optional<CompressionSizes> RunFlow::compressionSizes(const QList<FileOperation>& operations,
                                                          const QList<ExecutionReport::Failure>& failures,
                                                          int attempted)
{
    QList<Path> sources;
    QList<Path> destinations;
    for (int index = 0; index < std::min<qsizetype>(attempted, operations.size()); ++index) {
        const bool failed = std::any_of(failures.cbegin(), failures.cend(), [index](const auto& failure) {
            return failure.operationIndex == index;
        });
        if (failed)
            continue;
        const FileOperation& operation = operations[index];
        if (operation.kind != FileOperation::Kind::convert || !operation.maxPixelSide)
            return std::nullopt;
        sources.append(operation.source);
        destinations.append(operation.destination);
    }
    if (sources.isEmpty())
        return std::nullopt;
    const CompressionSizes sizes{totalSize(sources), totalSize(destinations)};
    return sizes.after < sizes.before ? std::optional(sizes) : std::nullopt;
}

qint64 RunFlow::totalSize(const QList<Path>& files)
{
    qint64 total = 0;
    for (const Path& file : files) {
        const QFileInfo info(file);
        if (info.isFile())
            total += info.size();
    }
    return total;
}

bool RunFlow::holdToast(std::function<void()> show, double seconds)
{
    if (!m_isHoldingToasts)
        return false;
    m_heldToasts.append({std::move(show), seconds});
    return true;
}

void RunFlow::showHeldToasts(double afterSeconds)
{
    if (m_heldToasts.isEmpty())
        return;
    const auto delay = std::chrono::milliseconds(Tokens::Motion::milliseconds(afterSeconds));
    m_clock.singleShot(delay, this, [this] {
        if (m_heldToasts.isEmpty())
            return;
        const auto [show, seconds] = m_heldToasts.takeFirst();
        show();
        showHeldToasts(seconds);
    });
}

} // namespace quorvane
