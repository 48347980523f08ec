#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace quorvane::platform {

// Which folders Tracker's file miner indexes, as its own settings say: the folders it indexes with
// everything below them, and those it indexes without their subfolders. A file elsewhere is never
// in its index, so its text cannot be searched there.
struct TrackerMinerSettings
{
    // Absolute paths, cleaned, in the settings' order.
    QStringList recursiveFolders;
    QStringList singleFolders;

    // The settings the miner reads (GSettings), its special names made paths; none when the miner's
    // settings are not installed.
    static std::optional<TrackerMinerSettings> read();
    // The folder a setting names as the miner reads it: "&DOWNLOAD" and the other "&" names are the
    // user's folders (none when unset or the home folder itself), a leading "~" or "$VARIABLE" is
    // expanded; empty when it names no absolute folder.
    static QString folderFor(const QString& setting);

    // Of the scope folders, those whose text the miner does not read throughout: the ones outside
    // every folder it indexes with its subfolders (a folder indexed at its top level only counts
    // among them: its subfolders are not read).
    QStringList foldersWithoutText(const QStringList& scopes) const;

    friend bool operator==(const TrackerMinerSettings&, const TrackerMinerSettings&) = default;
};

} // namespace quorvane::platform
