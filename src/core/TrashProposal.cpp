#include "core/TrashProposal.h"

#include "core/Paths.h"

namespace quorvane {

Proposal trashProposal(const QList<Path>& files, const QSet<Path>& trashing)
{
    Proposal proposal;
    for (const Path& file : files) {
        const auto st = fileStat(file);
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
