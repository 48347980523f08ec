#include "platform/UserFolder.h"

#include <QDir>
#include <QFileInfo>

namespace quorvane::platform {

std::optional<QString> userFolder(QStandardPaths::StandardLocation location)
{
    const QString folder = QStandardPaths::writableLocation(location);
    if (folder.isEmpty())
        return std::nullopt;
    const QString home = QDir::homePath();
    if (QDir::cleanPath(folder) == QDir::cleanPath(home))
        return std::nullopt;
    // The same folder reached through a link.
    const QString resolved = QFileInfo(folder).canonicalFilePath();
    if (!resolved.isEmpty() && resolved == QFileInfo(home).canonicalFilePath())
        return std::nullopt;
    return folder;
}

} // namespace quorvane::platform
