#include "core/FolderContents.h"

#include "core/NaturalOrder.h"
#include "core/Paths.h"

#include <QFile>
#include <QStringDecoder>
#include <cerrno>
#include <dirent.h>

namespace quorvane {

QList<Path> folderContents(const Path& folder, QList<QByteArray>* unreadable)
{
    if (unreadable)
        unreadable->clear();
    if (folder.isEmpty())
        return {};
    const QByteArray encodedFolder = QFile::encodeName(folder);
    DIR* directory = ::opendir(encodedFolder.constData());
    if (!directory)
        return {};
    QStringList names;
    QList<QByteArray> garbled;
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
        // Decoded once: a name that is not valid UTF-8 is kept apart (see isValidUtf8Name).
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString name = decoder.decode(QByteArrayView(entry->d_name));
        if (decoder.hasError())
            garbled.append(QByteArray(entry->d_name));
        else
            names.append(std::move(name));
    }
    ::closedir(directory);
    if (failed)
        return {};

    QList<Path> entries;
    entries.reserve(names.size());
    for (const qsizetype index : naturalOrder(names))
        entries.append(appendingComponent(folder, names.at(index)));
    if (unreadable && !garbled.isEmpty()) {
        QStringList shown;
        for (const QByteArray& name : std::as_const(garbled))
            shown.append(displayedPath(name));
        const QByteArray prefix = encodedFolder.endsWith('/') ? encodedFolder : encodedFolder + '/';
        for (const qsizetype index : naturalOrder(shown))
            unreadable->append(prefix + garbled.at(index));
    }
    return entries;
}

} // namespace quorvane
