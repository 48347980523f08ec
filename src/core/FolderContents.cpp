#include "core/FolderContents.h"

#include "core/NaturalOrder.h"
#include "core/Paths.h"

#include <QFile>
#include <cerrno>
#include <dirent.h>

namespace quorvane {

QList<Path> folderContents(const Path& folder)
{
    if (folder.isEmpty())
        return {};
    DIR* directory = ::opendir(QFile::encodeName(folder).constData());
    if (!directory)
        return {};
    QStringList names;
    bool failed = false;
    while (true) {
        errno = 0;
        const dirent* entry = ::readdir(directory);
        if (!entry) {
            failed = errno != 0;
            break;
        }
        const QByteArray name(entry->d_name);
        if (name.startsWith('.'))
            continue;
        if (!isValidUtf8Name(name))
            continue;
        names.append(QString::fromUtf8(name));
    }
    ::closedir(directory);
    if (failed)
        return {};

    QList<Path> entries;
    entries.reserve(names.size());
    for (const qsizetype index : naturalOrder(names))
        entries.append(appendingComponent(folder, names.at(index)));
    return entries;
}

} // namespace quorvane
