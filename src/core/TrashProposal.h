#pragma once

#include "core/DuplicateFinder.h"
#include "core/Path.h"
#include "core/Proposal.h"

#include <QSet>

namespace quorvane {

// The plan that sends to the Trash every selected file whose path is in the trash set, in selection
// order, each file's folder entering the scope once. Selected folders are skipped as folders and
// vanished files as missing; the other files are left out silently. No files: the empty proposal.
Proposal trashProposal(const QList<Path>& files, const QSet<Path>& trashing);
// The same from the files' statuses read beforehand, in the files' order.
Proposal trashProposal(const QList<Path>& files, const QSet<Path>& trashing,
                       const DuplicateFinder::Statuses& statuses);

} // namespace quorvane
