#include "execution/FileSteps.h"

#include "core/Paths.h"
#include "execution/ItemComparison.h"
#include "execution/Journal.h"
#include "platform/FileTree.h"
#include "platform/Trash.h"

#include <QFile>
#include <QStringBuilder>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <map>
#include <optional>
#include <sys/stat.h>

namespace quorvane {

namespace {

void call(const FaultInjection& hook, FaultPoint point)
{
    if (hook)
        hook(point);
}

std::optional<struct stat> linkStatus(const Path& path, std::error_code* error = nullptr)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st
    {
    };
    if (::lstat(name.constData(), &st) != 0) {
        if (error)
            *error = std::error_code(errno, std::generic_category());
        return std::nullopt;
    }
    return st;
}

// The status of the item at a path and, for a folder, of every item below it, by path.
using TreeStatus = std::map<QByteArray, struct stat>;

void readTreeStatus(const QByteArray& path, TreeStatus& out)
{
    struct stat st
    {
    };
    if (::lstat(path.constData(), &st) != 0)
        return;
    out.emplace(path, st);
    if (!S_ISDIR(st.st_mode))
        return;
    for (const QByteArray& name : folderEntries(QFile::decodeName(path)).value_or(QList<QByteArray>()))
        readTreeStatus(path + '/' + name, out);
}

TreeStatus treeStatus(const Path& path)
{
    TreeStatus status;
    readTreeStatus(QFile::encodeName(path), status);
    return status;
}

// Whether the item at a path, and for a folder everything below it, is still as seen earlier: the
// same items, of the same sizes, with no change of content or status since. A file written in a
// folder changes nothing of the folder's own status, so the whole tree is compared.
bool isUnchanged(const TreeStatus& before, const Path& path)
{
    auto same = [](const timespec& a, const timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    auto sameItem = [&](const TreeStatus::value_type& a, const TreeStatus::value_type& b) {
        return a.first == b.first && a.second.st_dev == b.second.st_dev &&
               a.second.st_ino == b.second.st_ino && a.second.st_size == b.second.st_size &&
               same(a.second.st_mtim, b.second.st_mtim) && same(a.second.st_ctim, b.second.st_ctim);
    };
    const TreeStatus now = treeStatus(path);
    return now.size() == before.size() && std::equal(now.cbegin(), now.cend(), before.cbegin(), sameItem);
}

// The exclusive rename inside the two folders as the run opened them.
std::error_code renameInOpenFolders(RunFolders& folders, const Path& from, const Path& to)
{
    std::error_code error;
    const auto fromFolder = folders.holder(from, error);
    if (!fromFolder)
        return error;
    const auto toFolder = folders.holder(to, error);
    if (!toFolder)
        return error;
    return platform::exclusiveRenameAt(fromFolder->descriptor, RunFolders::entryName(from),
                                       toFolder->descriptor, RunFolders::entryName(to));
}

[[noreturn]] void fail(const std::error_code& error)
{
    throw FileFailure(FailureReason::fromError(error));
}

// Removes the source of a move across file systems, a folder one entry at a time with the hook called
// with sourcePartlyRemoved after each. Goes on past errors and returns the first one.
std::error_code removeSource(const Path& from, const FaultInjection& hook)
{
    const QByteArray folder = QFile::encodeName(from);
    struct stat st
    {
    };
    if (::lstat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return platform::removeTree(folder);
    const auto names = folderEntries(from);
    if (!names)
        return platform::removeTree(folder);
    std::error_code first;
    for (const QByteArray& name : *names) {
        const std::error_code error = platform::removeTree(folder + '/' + name);
        if (error && !first)
            first = error;
        call(hook, FaultPoint::sourcePartlyRemoved);
    }
    if (::rmdir(folder.constData()) != 0 && !first)
        first = std::error_code(errno, std::generic_category());
    return first;
}

} // namespace

Path temporaryPath(const Path& path, const Step& step, bool annulation)
{
    // Made in one piece: every move makes one.
    char id[24];
    const auto digits = std::to_chars(id, id + sizeof id, step.id.value_or(0)).ptr;
    const Path folder = parentPath(path);
    return folder % QLatin1String(folder.endsWith(QLatin1Char('/')) ? "" : "/") %
           QLatin1String(annulation ? ".quorvane-annulation-" : ".quorvane-") % QLatin1String(id, digits) %
           QLatin1String(".partial");
}

void removeTemporary(const Path& path)
{
    platform::removeOwnTree(path);
    const QByteArray folder = QFile::encodeName(parentPath(path));
    const QByteArray prefix = QFile::encodeName(lastComponent(path)) + '.';
    DIR* listing = ::opendir(folder.constData());
    if (!listing)
        return;
    QList<QByteArray> companions;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith(prefix))
            companions.append(name);
    }
    ::closedir(listing);
    for (const QByteArray& name : companions)
        platform::removeOwnTree(folder.endsWith('/') ? folder + name : folder + '/' + name);
}

bool moveItem(const Path& from, const Path& to, const Path& temporary, const FaultInjection& faultInjection,
              RunFolders* folders)
{
    std::error_code error =
        folders ? renameInOpenFolders(*folders, from, to) : platform::exclusiveRename(from, to);
    if (!error)
        return true;
    if (error != std::errc::cross_device_link)
        fail(error);

    // Across file systems. A taken destination fails before anything is copied; the exclusive rename
    // below still guards against a name taken during the copy.
    if (!linkStatus(from, &error))
        fail(error);
    const TreeStatus source = treeStatus(from);
    if (linkStatus(to))
        throw FileFailure(FailureReason::Kind::destinationExists);
    if ((error = platform::copyTree(from, temporary))) {
        platform::removeOwnTree(temporary);
        fail(error);
    }
    call(faultInjection, FaultPoint::afterCopy);
    if ((error = platform::exclusiveRename(temporary, to))) {
        platform::removeOwnTree(temporary);
        fail(error);
    }
    call(faultInjection, FaultPoint::afterCrossVolumeRename);
    // The source goes only once the copy's name is on the disk, and only if nobody changed the
    // source while it was copied: a file written meanwhile stays at its old place (its newer
    // content would otherwise be lost), and the step counts as done with the item at both places.
    // A folder goes whole or not at all where the permission bits tell in advance: one holding a
    // folder we may not empty stays as it was rather than half removed.
    if (platform::syncFolder(parentPath(to)) || !isUnchanged(source, from) ||
        platform::checkRemovable(from) || removeSource(from, faultInjection))
        throw FileFailure(FailureReason::Kind::sourceLeftBehind);
    platform::syncFolder(parentPath(from));
    return false;
}

void moveToTrash(Step& step, const Path& path)
{
    std::error_code error;
    const std::optional<QString> location = platform::Trash::current().moveToTrash(path, error);
    if (error)
        fail(error);
    step.destination = location;
}

void createMissingFolders(const Path& destination, std::int64_t runID, Journal& journal,
                          const FaultInjection& faultInjection, RunFolders* folders)
{
    std::error_code unopened;
    if (folders && folders->holder(destination, unopened))
        return;
    const QStringList ancestors = ancestorPaths(destination);
    qsizetype missing = 0;
    while (missing < ancestors.size() && !fileStat(ancestors[missing]))
        ++missing;
    for (qsizetype i = missing - 1; i >= 0; --i) {
        Step step;
        step.runId = runID;
        step.kind = Step::Kind::createDirectory;
        step.source = ancestors[i];
        step.state = Step::State::started;
        journal.insertStep(step);
        call(faultInjection, FaultPoint::beforeOperation);
        const QByteArray folder = QFile::encodeName(step.source);
        if (::mkdir(folder.constData(), 0777) != 0) {
            const FailureReason reason = FailureReason::fromErrno(errno);
            step.state = Step::State::failed;
            journal.updateStep(step);
            throw FileFailure(reason);
        }
        step.state = Step::State::done;
        call(faultInjection, FaultPoint::beforeJournalUpdate);
        journal.updateStep(step);
    }
}

} // namespace quorvane
