#include "core/TrashProposal.h"

#include "core/Paths.h"

namespace quorvane {

Proposal trashProposal(const QList<Path>& files, const QSet<Path>& trashing)
{
    return trashProposal(files, trashing, platform::FileStatusReader::current().statuses(files));
}

Proposal trashProposal(const QList<Path>& files, const QSet<Path>& trashing,
                       const DuplicateFinder::Statuses& statuses)
{
    Q_ASSERT(statuses.size() == static_cast<size_t>(files.size()));
    Proposal proposal;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const Path& file = files.at(i);
        const auto& st = statuses[static_cast<size_t>(i)];
        if (!st) {
            proposal.skipped.append({file, SkippedFile::Reason::Kind::missing});
            continue;
        }
        if (isDirectory(*st)) {
            proposal.skipped.append({file, SkippedFile::Reason::Kind::isFolder});
            continue;
        }
        if (!trashing.contains(file))
            continue;
        const Path folder = parentPath(file);
        if (!proposal.plan.scope.contains(folder))
            proposal.plan.scope.append(folder);
        proposal.plan.operations.append(FileOperation::trash(file));
    }
    return proposal;
}

} // namespace quorvane
