#pragma once

#include "core/DuplicateFinder.h"
#include "core/Proposal.h"

namespace quorvane {

// The duplicates action: every copy of a duplicate group but the one to keep goes to the Trash.
struct RemoveDuplicates
{
    // groups as DuplicateFinder answers them, the copy to keep first.
    static Proposal propose(const QList<Path>& files, const QList<DuplicateFinder::Group>& groups);
    // The same from the files' statuses as the search handed them back.
    static Proposal propose(const QList<Path>& files, const QList<DuplicateFinder::Group>& groups,
                            const DuplicateFinder::Statuses& statuses);

    // Every member of every group but its first.
    static QSet<Path> duplicateCopies(const QList<DuplicateFinder::Group>& groups);
};

} // namespace quorvane
