#pragma once

#include "core/Path.h"

#include <QList>

namespace quorvane {

// The entries of a folder shown in the file manager when nothing is selected: its direct entries
// (sub-folders as single entries), hidden ones (names beginning with a dot) left out, names that are
// not valid UTF-8 left out, sorted as the file manager sorts them (runs of digits by their value,
// letter case ignored, the current locale's order of letters). An empty list when the folder is
// gone, is no folder or cannot be read.
QList<Path> folderContents(const Path& folder);

} // namespace quorvane
