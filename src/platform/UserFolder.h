#pragma once

#include <QStandardPaths>
#include <QString>
#include <optional>

namespace quorvane::platform {

// The user's own folder of a kind (Pictures, Videos, Music, Documents…) from the desktop's user
// folders (~/.config/user-dirs.dirs), read anew at each call. None when there is none, or when it
// is the home folder itself: xdg-user-dirs turns a folder off by pointing it at the home folder, and
// the home folder is no folder of pictures or documents.
std::optional<QString> userFolder(QStandardPaths::StandardLocation location);

} // namespace quorvane::platform
