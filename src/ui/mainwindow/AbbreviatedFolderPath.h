#pragma once

#include <QString>

namespace quorvane {

// A folder as the history writes it: the home folder as "~" and a folder under it as "~/…";
// anything else unchanged. Only the home's own symbolic links are resolved (`home` defaults to the
// user's home folder, resolved), so /home/anne stays apart from /home/annette.
QString abbreviatedFolderPath(const QString& folder);
QString abbreviatedFolderPath(const QString& folder, const QString& home);

} // namespace quorvane
