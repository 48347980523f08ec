#include "core/RemoveDuplicates.h"

#include "core/TrashProposal.h"

namespace quorvane {

QSet<Path> RemoveDuplicates::duplicateCopies(const QList<DuplicateFinder::Group>& groups)
{
    QSet<Path> copies;
    for (const DuplicateFinder::Group& group : groups)
        for (qsizetype i = 1; i < group.size(); ++i)
            copies.insert(group.at(i));
    return copies;
}

Proposal RemoveDuplicates::propose(const QList<Path>& files, const QList<DuplicateFinder::Group>& groups)
{
    return trashProposal(files, duplicateCopies(groups));
}

Proposal RemoveDuplicates::propose(const QList<Path>& files, const QList<DuplicateFinder::Group>& groups,
                                   const DuplicateFinder::Statuses& statuses)
{
    return trashProposal(files, duplicateCopies(groups), statuses);
}

} // namespace quorvane
