#include "ui/foundation/ActRoute.h"

#include "core/Paths.h"

#include <QSet>

namespace quorvane {

bool ActRoute::actsDirectlyOnFiles(const QList<Path>& files, bool inText)
{
    if (inText || files.size() > maxFiles)
        return false;
    QSet<Path> folders;
    for (const Path& file : files)
        folders.insert(parentPath(file));
    return folders.size() <= maxFolders;
}

} // namespace quorvane
