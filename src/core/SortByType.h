#pragma once

#include "core/FileCategory.h"
#include "core/Proposal.h"

#include <QHash>

namespace quorvane {

// Moves each selected file into a folder named after its category, beside it.
struct SortByType
{
    // The user's own folder for some categories: a file already there stays.
    QHash<FileCategory, Path> systemFolders = defaultSystemFolders();

    // images: the Pictures folder, videos: Videos, audio: Music, documents: Documents (the desktop's
    // user folders); none for a folder the desktop turned off by pointing it at the home folder.
    static QHash<FileCategory, Path> defaultSystemFolders();

    // The by-type plan for the files in selection order, not validated yet.
    Proposal propose(const QList<Path>& files) const;

    // Whether a file whose folder is folder already sits where its category belongs.
    bool isInPlace(const Path& folder, FileCategory category) const;
};

} // namespace quorvane
