#pragma once

#include "core/Path.h"

#include <QByteArray>
#include <QList>

namespace quorvane {

// The entries of a folder shown in the file manager when nothing is selected: its direct entries
// (sub-folders as single entries), hidden ones (names beginning with a dot) left out, sorted as the
// file manager sorts them (runs of digits by their value, letter case ignored, the current locale's
// order of letters). An empty list when the folder is gone, is no folder or cannot be read.
//
// Names that are not valid UTF-8 cannot be paths: they are left out of the list and, when
// `unreadable` is given, put there as the system's bytes of their paths, sorted the same way by
// the names displayedPath shows.
QList<Path> folderContents(const Path& folder, QList<QByteArray>* unreadable = nullptr);

} // namespace quorvane
