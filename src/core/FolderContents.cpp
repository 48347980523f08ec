#include "core/FolderContents.h"

#include "core/NaturalOrder.h"
#include "core/Paths.h"

#include <QFile>
#include <QStringDecoder>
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
        if (entry->d_name[0] == '.')
            continue;
        // Decoded once: a name that is not valid UTF-8 is left out (see isValidUtf8Name).
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString name = decoder.decode(QByteArrayView(entry->d_name));
        if (decoder.hasError())
            continue;
        names.append(std::move(name));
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
