/*
 * Tells whether a folder already holds a name that differs from a given one at most in how its
 * characters are composed. Both sides are brought to composed form (NFC) and meet in a hash, so
 * one listing answers later questions about the same folder. Listings are not refreshed: an entry
 * created after the first question about its folder goes unseen by that instance.
 */
#include "core/EquivalentNames.h"

#include "core/Paths.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <dirent.h>

namespace quorvane {

namespace {
bool isAscii(QStringView name)
{
    return std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80; });
}
} // namespace

bool EquivalentNames::exists(const Path& canonical, const std::optional<Path>& besides)
{
    const QString name = lastComponent(canonical);
    if (isAscii(name))
        return false;
    const Path folder = parentPath(canonical);
    auto it = m_folders.find(folder);
    // An empty listing is kept too, so a folder that cannot be opened is not tried again.
    if (it == m_folders.end())
        it = m_folders.insert(folder, entriesByComposedName(folder));
    const QStringList entries = it->value(name.normalized(QString::NormalizationForm_C));
    const bool besidesHere = besides && parentPath(*besides) == folder;
    return std::any_of(entries.begin(), entries.end(), [&](const QString& entry) {
        return !besidesHere || entry != lastComponent(*besides);
    });
}

QHash<QString, QStringList> EquivalentNames::entriesByComposedName(const Path& folder)
{
    QHash<QString, QStringList> entries;
    DIR* directory = ::opendir(QFile::encodeName(folder).constData());
    if (!directory)
        return entries;
    while (const dirent* entry = ::readdir(directory)) {
        const char* raw = entry->d_name;
        if (std::all_of(raw, raw + std::strlen(raw),
                        [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            continue;
        const QString name = QFile::decodeName(raw);
        entries[name.normalized(QString::NormalizationForm_C)].append(name);
    }
    ::closedir(directory);
    return entries;
}

} // namespace quorvane
