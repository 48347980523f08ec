#include "core/FolderContents.h"

#include "core/Paths.h"

#include <QCollator>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <vector>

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

    // The C locale would compare code units; the file manager's order then is the English one.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(static_cast<size_t>(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i)
        keys.emplace_back(collator.sortKey(names.at(i)), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    QList<Path> entries;
    entries.reserve(names.size());
    for (const auto& [key, index] : keys)
        entries.append(appendingComponent(folder, names.at(index)));
    return entries;
}

} // namespace quorvane
