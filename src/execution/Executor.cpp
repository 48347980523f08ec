#include "execution/Executor.h"

#include "core/Paths.h"
#include "core/PlanValidator.h"
#include "execution/FileSteps.h"
#include "execution/Journal.h"
#include "execution/Undo.h"

#include <QDir>
#include <QLoggingCategory>
#include <mutex>

namespace quorvane {

namespace {

Q_LOGGING_CATEGORY(operationsLog, "quorvane.operations")

std::optional<std::int64_t> inodeAt(const Path& path)
{
    if (const auto st = fileStat(path))
        return static_cast<std::int64_t>(st->inode);
    return std::nullopt;
}

// The state a step ends in after a failure: an item that reached its destination but also stayed at
// its old place counts as moved.
Step::State stateAfter(const FailureReason& reason)
{
    return reason.kind == FailureReason::Kind::sourceLeftBehind ? Step::State::done : Step::State::failed;
}

// What the journal keeps of the item a move or a trashing takes, so that the undo can recognise it
// where the step put it: a move's when its row never got its file id, a trashed item's whatever has
// its inode in the Trash since. Returns the source's status.
std::optional<FileStatus> recordSource(Step& step, RunFolders& folders)
{
    const auto st = folders.status(step.source);
    if (st) {
        step.sourceSize = st->size;
        step.sourceModified = st->modificationSeconds * 1'000'000'000 + st->modificationNanoseconds;
    }
    return st;
}

} // namespace

struct Executor::Loop
{
    std::int64_t runID = 0;
    RunFolders& folders;
    const std::function<void(int)>& progress;
    const StopCheck& shouldStop;
    ExecutionReport& report;
};

Executor::Executor(std::shared_ptr<Journal> journal, ConversionRegistry conversions,
                   FaultInjection faultInjection)
    : m_journal(std::move(journal))
    , m_conversions(std::move(conversions))
    , m_faultInjection(std::move(faultInjection))
{
}

void Executor::hook(FaultPoint point) const
{
    if (m_faultInjection)
        m_faultInjection(point);
}

ExecutionReport Executor::run(const Plan& plan, const std::optional<QString>& title,
                              const std::function<void(int)>& progress, const StopCheck& shouldStop)
{
    std::lock_guard lock(m_journal->lock());
    const Journal::Exclusive exclusive(*m_journal);
    RunFolders folders;
    const QList<Violation> violations =
        PlanValidator(QDir::homePath()).validate(plan, folders.canonicalPaths());
    if (!violations.isEmpty())
        throw PlanRejected(violations);

    ExecutionReport report;
    report.runID = m_journal->insertRun(title);
    Loop loop{report.runID, folders, progress, shouldStop, report};
    try {
        performOperations(plan, loop);
        m_journal->sync();
    } catch (const std::exception&) {
        throw ExecutionInterrupted(report.runID);
    }

    int failed = 0;
    for (const ExecutionReport::Failure& failure : report.failures)
        failed += failure.reason.kind == FailureReason::Kind::sourceLeftBehind ? 0 : 1;
    if (failed == report.attemptedCount) {
        // Nothing succeeded: the run is put back at once, so that it is neither offered for undo nor
        // listed as a tidy. Only created folders can be left; what goes wrong here changes nothing
        // for the report.
        std::lock_guard again(m_journal->lock());
        try {
            Undo(*m_journal).undoSteps(report.runID, false);
        } catch (const std::exception&) {
        }
    }
    report.wasStopped = report.attemptedCount < plan.operations.size();
    return report;
}

void Executor::performOperations(const Plan& plan, Loop& loop)
{
    const int count = static_cast<int>(plan.operations.size());
    for (int i = 0; i < count; ++i) {
        if (loop.shouldStop && loop.shouldStop()) {
            loop.report.attemptedCount = i;
            return;
        }
        try {
            perform(plan.operations[i], loop);
        } catch (const FileFailure& failure) {
            if (failure.reason.kind == FailureReason::Kind::stopped) {
                loop.report.attemptedCount = i;
                return;
            }
            loop.report.failures.append({i, failure.reason});
            // The toast counts the failures and names their reasons; the log says which went wrong.
            const FileOperation& operation = plan.operations[i];
            const QString destination = operation.kind == FileOperation::Kind::trash
                                            ? QStringLiteral("corbeille")
                                            : operation.destination;
            qCWarning(operationsLog).noquote() << "Opération" << i + 1 << "non faite :" << operation.source
                                               << "→" << destination << ":" << failure.reason;
        }
        loop.report.attemptedCount = i + 1;
        if (loop.progress)
            loop.progress(i + 1);
    }
}

void Executor::perform(const FileOperation& operation, Loop& loop)
{
    const Path source = loop.folders.canonical(operation.source);
    // The plan was made and shown for the kind of item its source was then: another kind of item
    // there now (a file replaced by a folder, a link, or the reverse) is not what the person chose,
    // and stays where it is. A source gone is left to the operation, which fails on it.
    if (operation.sourceType) {
        if (const auto status = loop.folders.status(source);
            status && itemTypeOf(*status) != *operation.sourceType)
            throw FileFailure(FailureReason::Kind::sourceChanged);
    }
    switch (operation.kind) {
    case FileOperation::Kind::move:
    case FileOperation::Kind::rename:
        performMove(source, loop.folders.canonical(operation.destination), loop);
        return;
    case FileOperation::Kind::trash:
        performTrash(source, loop);
        return;
    case FileOperation::Kind::convert:
        performConvert(source, loop.folders.canonical(operation.destination), operation, loop.runID,
                       loop.shouldStop);
        return;
    }
}

void Executor::performMove(const Path& source, const Path& destination, Loop& loop)
{
    const std::int64_t runID = loop.runID;
    createMissingFolders(destination, runID, *m_journal, m_faultInjection, &loop.folders);

    Step step;
    step.runId = runID;
    step.kind = Step::Kind::move;
    step.source = source;
    step.destination = destination;
    step.state = Step::State::started;
    const auto sourceStatus = recordSource(step, loop.folders);
    // A move to another file system goes through a temporary copy, whose row must be on the disk
    // before the copy exists, so the recovery can always find it.
    std::error_code unopened;
    const auto folder = loop.folders.holder(destination, unopened);
    const bool copies = sourceStatus && folder && sourceStatus->device != folder->device;
    m_journal->insertStep(step, copies ? Journal::Durability::beforeReturn : Journal::Durability::byRunEnd);
    hook(FaultPoint::beforeOperation);
    bool renamed = false;
    try {
        renamed = moveItem(source, destination, temporaryPath(destination, step, false), m_faultInjection,
                           &loop.folders);
    } catch (const FileFailure& failure) {
        step.state = stateAfter(failure.reason);
        m_journal->updateStep(step);
        throw;
    }
    // A rename keeps the item's inode: the one read just before is the moved item's, unless another
    // program swapped the source in between, and then the undo finds another item at the destination
    // and leaves it to the user. A copy has an inode of its own.
    const auto moved = renamed && sourceStatus ? sourceStatus : loop.folders.status(destination);
    if (moved)
        step.fileID = static_cast<std::int64_t>(moved->inode);
    step.state = Step::State::done;
    hook(FaultPoint::beforeJournalUpdate);
    // Committed with the next step's row, or at the end of the run: until then the row says started,
    // and the undo recognises the item at its destination by the source's size and time it holds.
    m_journal->updateStep(step, Journal::Commit::withNextWrite);
}

void Executor::performTrash(const Path& source, Loop& loop)
{
    Step step;
    step.runId = loop.runID;
    step.kind = Step::Kind::trash;
    step.source = source;
    if (const auto trashed = recordSource(step, loop.folders))
        step.fileID = static_cast<std::int64_t>(trashed->inode);
    step.state = Step::State::started;
    m_journal->insertStep(step);
    hook(FaultPoint::beforeOperation);
    try {
        moveToTrash(step, source);
    } catch (const FileFailure& failure) {
        step.state = stateAfter(failure.reason);
        m_journal->updateStep(step);
        throw;
    }
    step.state = Step::State::done;
    hook(FaultPoint::beforeJournalUpdate);
    m_journal->updateStep(step);
}

void Executor::performConvert(const Path& source, const Path& destination, const FileOperation& operation,
                              std::int64_t runID, const StopCheck& shouldStop)
{
    Step step;
    step.runId = runID;
    step.kind = Step::Kind::convert;
    step.source = source;
    step.destination = destination;
    step.state = Step::State::started;
    m_journal->insertStep(step, Journal::Durability::beforeReturn);
    hook(FaultPoint::beforeOperation);

    const Path temporary = temporaryPath(destination, step, false);
    try {
        ConversionRequest request{source, destination, temporary, operation.maxPixelSide};
        if (shouldStop)
            request.shouldStop = shouldStop;
        m_conversions.convert(request);
        if (operation.maxPixelSide) {
            // A reduction must make the file lighter, or it is of no use.
            const auto output = fileStat(temporary);
            const auto original = fileStat(source);
            if (output && original && output->size >= original->size)
                throw FileFailure(FailureReason::Kind::notLighter);
        }
        // Only now does the output get its name, exclusively: an item that took the name meanwhile
        // makes the operation fail rather than be replaced.
        moveItem(temporary, destination, temporary);
    } catch (const FileFailure& failure) {
        removeTemporary(temporary);
        step.state = stateAfter(failure.reason);
        m_journal->updateStep(step);
        throw;
    }
    step.fileID = inodeAt(destination);
    step.state = Step::State::done;
    hook(FaultPoint::beforeJournalUpdate);
    m_journal->updateStep(step);
}

void Executor::recoverInterruptedSteps()
{
    std::lock_guard lock(m_journal->lock());
    const Journal::Exclusive exclusive(*m_journal);
    for (Step step : m_journal->startedSteps()) {
        if (step.destination)
            removeTemporary(temporaryPath(*step.destination, step, false));
        // A move's row is started without its file id; one started with it is a row an undo was
        // putting back when it was cut, which the next undo finishes from what it finds at both
        // places, rather than taken forwards again here.
        if (!step.fileID && Undo::finishCutMove(step))
            m_journal->updateStep(step);
    }
    for (const std::int64_t runID : m_journal->runsWithOnlyCreatedFolders())
        Undo(*m_journal).undoSteps(runID, false);
    m_journal->sync();
}

UndoReport Executor::undo(std::int64_t runID, bool restoringModified)
{
    std::lock_guard lock(m_journal->lock());
    const Journal::Exclusive exclusive(*m_journal);
    UndoReport report = Undo(*m_journal).undoSteps(runID, restoringModified);
    m_journal->sync();
    return report;
}

UndoAvailability Executor::undoAvailability(std::int64_t runID) const
{
    return Undo(*m_journal).availability(runID);
}

} // namespace quorvane
