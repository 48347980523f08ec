#include "execution/Undo.h"

#include "core/Paths.h"
#include "execution/FileSteps.h"
#include "execution/ItemComparison.h"
#include "execution/Journal.h"
#include "platform/FileTree.h"
#include "platform/Trash.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <unistd.h>

namespace quorvane {

namespace {

using Reason = UndoConflict::Reason;
using platform::FileStatus;

bool hasInode(const Step& step, const FileStatus& status)
{
    return step.fileID && static_cast<std::uint64_t>(*step.fileID) == status.inode;
}

QByteArray joined(const QByteArray& folder, const QByteArray& name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// Whether the item at a move step's destination is, as far as the journal can tell, the item the
// step moved: the step recorded its size and modification time before the move, and a move (a
// rename, or a copy across file systems) keeps both. A folder's size depends on its file system,
// so only its time counts. Without a record nothing can be told.
bool matchesRecordedSource(const Step& step, const FileStatus& current)
{
    if (!step.sourceModified)
        return false;
    const std::int64_t modified =
        current.modificationSeconds * 1'000'000'000 + current.modificationNanoseconds;
    if (modified != *step.sourceModified)
        return false;
    return current.isDirectory() || (step.sourceSize && *step.sourceSize == current.size);
}

// Whether the item in the Trash at `entry`, of status `current`, is the one the trash step put there.
// Its inode alone does not tell: once the Trash is emptied, the inode goes to whatever file comes
// next, which the person may throw away too. The Trash must also have recorded the step's source as
// where the item came from, and the item must have the size and time the step recorded of it (a move
// to the Trash keeps both; rows written before they were recorded go without).
bool isTrashedByStep(const Step& step, const Path& entry, const FileStatus& current)
{
    if (!hasInode(step, current) || platform::Trash::current().originalPath(entry) != step.source)
        return false;
    return !step.sourceModified || matchesRecordedSource(step, current);
}

} // namespace

// A move across file systems removes its source only once its copy is whole, flushed and under the
// destination's name, so a crash in that removal leaves the item whole at the destination and in part
// at the source. Such a move is finished forwards: the rest of the source goes. That takes only
// removals, each of an item shown to exist with the same contents in the copy; a crash among them
// leaves the same kind of state for the next attempt. Putting the removed part back instead would be
// a copy into the source folder piece by piece, a new operation with half-done states of its own.
// Nothing is removed that exists only at the source: an item there that the copy lacks or holds
// otherwise (written since, or the copy changed since) keeps both places as they are, and the undo
// reports the original place taken.
bool Undo::wasCutRemovingSource(const Step& step)
{
    if (step.kind != Step::Kind::move || !step.destination)
        return false;
    const auto atSource = fileStat(step.source);
    const auto atDestination = fileStat(*step.destination);
    if (!atSource || !atDestination || atSource->device == atDestination->device)
        return false;
    const bool recognised =
        step.fileID ? hasInode(step, *atDestination) : matchesRecordedSource(step, *atDestination);
    return recognised && isContainedIn(step.source, *step.destination);
}

bool Undo::finishCutMove(Step& step)
{
    if (!wasCutRemovingSource(step) || platform::removeTree(step.source))
        return false;
    platform::syncFolder(parentPath(step.source));
    if (const auto st = fileStat(*step.destination))
        step.fileID = static_cast<std::int64_t>(st->inode);
    step.state = Step::State::done;
    return true;
}

UndoReport Undo::undoSteps(std::int64_t runID, bool restoringModified)
{
    const QList<Step> steps = m_journal.steps(runID);
    UndoReport report;
    for (auto it = steps.crbegin(); it != steps.crend(); ++it) {
        Step step = *it;
        if (!Step::isLive(step.state))
            continue;
        UndoAction action;
        switch (step.kind) {
        case Step::Kind::move:
            action = prepareMove(step, restoringModified);
            break;
        case Step::Kind::trash:
            action = checkTrash(step);
            break;
        case Step::Kind::convert:
            if (step.destination)
                removeTemporary(temporaryPath(*step.destination, step, false));
            action = checkConvert(step, restoringModified);
            break;
        case Step::Kind::createDirectory: {
            // A folder that still holds something stays, and so does its row: a later undo may
            // find it empty.
            const bool emptied = isEmptied(step.source);
            if (emptied)
                markStarted(step);
            if (removeEmptiedFolder(step.source)) {
                step.state = Step::State::undone;
                m_journal.updateStep(step);
            } else if (emptied) {
                step.state = it->state;
                m_journal.updateStep(step);
            }
            continue;
        }
        }
        if (action.kind != UndoAction::Kind::conflict && action.kind != UndoAction::Kind::nothing)
            markStarted(step);
        if (const std::optional<Reason> result = applyUndoAction(action, step)) {
            step.state = Step::State::conflict;
            report.conflicts.append({step.source, *result});
        } else {
            step.state = Step::State::undone;
            if (action.kind != UndoAction::Kind::nothing)
                ++report.putBack;
        }
        m_journal.updateStep(step);
    }
    if (report.conflicts.isEmpty())
        m_journal.markUndone(runID);
    return report;
}

void Undo::markStarted(Step& step)
{
    step.state = Step::State::started;
    m_journal.updateStep(step);
}

UndoAction Undo::prepareMove(const Step& step, bool restoringModified) const
{
    if (step.destination) {
        // What an interrupted move or an interrupted undo of this step left behind.
        platform::removeOwnTree(temporaryPath(*step.destination, step, false));
        platform::removeOwnTree(temporaryPath(step.source, step, true));
    }
    const UndoAction action = checkMove(step);
    if (restoringModified && action.kind == UndoAction::Kind::conflict &&
        action.reason.kind == Reason::Kind::modifiedSinceTidy && step.destination)
        return UndoAction::moveBack(*step.destination);
    return action;
}

UndoAction Undo::checkMove(const Step& step) const
{
    if (!step.destination)
        return UndoAction::conflict(Reason::Kind::itemMissing);
    const Path& destination = *step.destination;
    const auto atSource = fileStat(step.source);
    const auto atDestination = fileStat(destination);

    if (!atSource) {
        if (!atDestination)
            return UndoAction::conflict(Reason::Kind::itemMissing);
        if (step.fileID) {
            if (hasInode(step, *atDestination))
                return UndoAction::moveBack(destination);
            return UndoAction::conflict(wasReplacedInPlace(step, *atDestination)
                                            ? Reason::Kind::modifiedSinceTidy
                                            : Reason::Kind::itemMissing);
        }
        // No file id (a step a crash left started): whatever has the name now goes back only when
        // it is recognisably the item the step moved. Anything else may be another file that took
        // the name, or the moved file changed since; the user decides.
        if (matchesRecordedSource(step, *atDestination))
            return UndoAction::moveBack(destination);
        return UndoAction::conflict(Reason::Kind::modifiedSinceTidy);
    }

    if (atDestination) {
        if (atDestination->device != atSource->device) {
            // A move across file systems that could not remove its source (the item never left), or
            // an undo cut while it removed the item at the destination (the item is back whole, the
            // rest at the destination is all in it): the copy goes.
            if (sameContents(step.source, destination) ||
                (matchesRecordedSource(step, *atSource) && isContainedIn(destination, step.source)))
                return UndoAction::removeCopy(destination);
            if (wasCutRemovingSource(step))
                return UndoAction::finishMove(destination);
        }
        return UndoAction::conflict(Reason::Kind::originalPlaceTaken);
    }
    const auto destinationFolder = fileStat(parentPath(destination));
    if (!destinationFolder || destinationFolder->device != atSource->device || !step.fileID ||
        hasInode(step, *atSource))
        return UndoAction::nothing(); // the item is taken to be back already
    return UndoAction::conflict(Reason::Kind::itemMissing);
}

bool Undo::wasReplacedInPlace(const Step& step, const FileStatus& current) const
{
    if (!step.id || !step.fileID || !step.destination)
        return false;
    try {
        if (m_journal.hasOtherLiveStep(*step.id, {*step.fileID, static_cast<std::int64_t>(current.inode)}))
            return false;
    } catch (const std::exception&) {
        return false;
    }
    QList<Path> folders{parentPath(*step.destination)};
    if (parentPath(step.source) != folders.first())
        folders.append(parentPath(step.source));
    for (const Path& folder : folders) {
        const QByteArray encodedFolder = QFile::encodeName(folder);
        for (const QByteArray& name : folderEntries(folder).value_or(QList<QByteArray>())) {
            const auto entry = itemIdentity(joined(encodedFolder, name));
            if (entry && entry->device == current.device &&
                static_cast<std::int64_t>(entry->inode) == *step.fileID)
                return false; // the tidied file still exists under another name
        }
    }
    return true;
}

UndoAction Undo::checkTrash(const Step& step) const
{
    std::optional<Path> candidate;
    if (step.destination) {
        const auto inTrash = fileStat(*step.destination);
        if ((inTrash && isTrashedByStep(step, *step.destination, *inTrash)) || (!inTrash && !step.fileID))
            candidate = step.destination;
    }
    if (!candidate)
        candidate = findInTrash(step);
    const auto atSource = fileStat(step.source);
    if (candidate)
        return atSource ? UndoAction::conflict(Reason::Kind::originalPlaceTaken)
                        : UndoAction::moveBack(*candidate);
    if ((atSource && hasInode(step, *atSource)) || (!atSource && !step.fileID))
        return UndoAction::nothing();
    return UndoAction::conflict(Reason::Kind::itemMissing);
}

std::optional<Path> Undo::findInTrash(const Step& step) const
{
    if (!step.fileID)
        return std::nullopt;
    for (const Path& folder : platform::Trash::current().itemFolders(step.source)) {
        const QByteArray encodedFolder = QFile::encodeName(folder);
        for (const QByteArray& name : folderEntries(folder).value_or(QList<QByteArray>())) {
            const auto entry = itemIdentity(joined(encodedFolder, name));
            if (!entry || static_cast<std::int64_t>(entry->inode) != *step.fileID || !isValidUtf8Name(name))
                continue;
            const Path path = appendingComponent(folder, QString::fromUtf8(name));
            if (const auto current = fileStat(path); current && isTrashedByStep(step, path, *current))
                return path;
        }
    }
    return std::nullopt;
}

UndoAction Undo::checkConvert(const Step& step, bool restoringModified) const
{
    if (!step.destination)
        return UndoAction::nothing();
    const auto copy = fileStat(*step.destination);
    if (!copy)
        return UndoAction::nothing();
    if (step.fileID)
        return hasInode(step, *copy) ? UndoAction::trashCopy(*step.destination) : UndoAction::nothing();
    // No file id: the conversion may have put its copy in place just before a crash, or never got
    // there and something else has the name now. Nothing tells them apart; the copy is thrown away
    // only when the user asks for modified files to go too.
    if (restoringModified)
        return UndoAction::trashCopy(*step.destination);
    return UndoAction::conflict(Reason::Kind::modifiedSinceTidy);
}

std::optional<Reason> Undo::applyUndoAction(const UndoAction& action, const Step& step)
{
    switch (action.kind) {
    case UndoAction::Kind::moveBack: {
        const auto result = moveBack(action.path, step.source, step);
        if (!result && step.kind == Step::Kind::trash)
            platform::Trash::current().forgetItem(action.path);
        return result;
    }
    case UndoAction::Kind::finishMove:
        // All that the cut move left at the source is in its copy: it goes, and the item comes back
        // whole from the copy.
        if (const std::error_code error = platform::removeTree(step.source))
            return Reason::failed(FailureReason::fromError(error));
        return moveBack(action.path, step.source, step);
    case UndoAction::Kind::removeCopy:
        // The copy a move across file systems made, with the same contents as the item at the
        // source: its folders may have kept read-only bits from their originals.
        if (const std::error_code error = platform::removeOwnTree(action.path))
            return Reason::failed(FailureReason::fromError(error));
        return std::nullopt;
    case UndoAction::Kind::trashCopy: {
        std::error_code error;
        platform::Trash::current().moveToTrash(action.path, error);
        if (error)
            return Reason::failed(FailureReason::fromError(error));
        return std::nullopt;
    }
    case UndoAction::Kind::conflict:
        return action.reason;
    case UndoAction::Kind::nothing:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<Reason> Undo::moveBack(const Path& from, const Path& source, const Step& step)
{
    // The folders on the way back are made again when the user removed them; they are not
    // journalled.
    QDir().mkpath(parentPath(source));
    try {
        moveItem(from, source, temporaryPath(source, step, true));
    } catch (const FileFailure& failure) {
        switch (failure.reason.kind) {
        case FailureReason::Kind::sourceMissing:
            return Reason::Kind::itemMissing;
        case FailureReason::Kind::destinationExists:
            return Reason::Kind::originalPlaceTaken;
        default:
            return Reason::failed(failure.reason);
        }
    }
    return std::nullopt;
}

bool Undo::isEmptied(const Path& folder)
{
    const std::optional<QList<QByteArray>> entries = folderEntries(folder);
    return entries && (entries->isEmpty() || *entries == QList<QByteArray>{QByteArrayLiteral(".DS_Store")});
}

bool Undo::removeEmptiedFolder(const Path& folder)
{
    const QByteArray encoded = QFile::encodeName(folder);
    if (folderEntries(folder) == QList<QByteArray>{QByteArrayLiteral(".DS_Store")})
        ::unlink(joined(encoded, QByteArrayLiteral(".DS_Store")).constData());
    if (::rmdir(encoded.constData()) == 0)
        return true;
    return errno == ENOENT;
}

UndoAvailability Undo::availability(std::int64_t runID) const
{
    if (const auto run = m_journal.run(runID); run && run->undoneAt)
        return UndoAvailability::alreadyUndone();
    int count = 0;
    QList<Path> files;
    for (const Step& step : m_journal.steps(runID)) {
        if (!Step::isLive(step.state))
            continue;
        UndoAction action;
        switch (step.kind) {
        case Step::Kind::move:
            action = checkMove(step);
            break;
        case Step::Kind::trash:
            action = checkTrash(step);
            break;
        case Step::Kind::convert:
            action = checkConvert(step, false);
            break;
        case Step::Kind::createDirectory:
            continue;
        }
        if (action.kind != UndoAction::Kind::conflict)
            continue;
        ++count;
        if (action.reason.kind == Reason::Kind::modifiedSinceTidy && step.destination)
            files.append(*step.destination);
    }
    if (!files.isEmpty())
        return UndoAvailability::modified(files);
    return count == 0 ? UndoAvailability::available() : UndoAvailability::blocked(count);
}

} // namespace quorvane
