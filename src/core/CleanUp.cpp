/*
 * Gathers what a clean-up sends to the Trash into one set, the duplicate copies and the
 * installers, and hands it to trashProposal. The shorter propose reads the statuses itself and
 * passes them to the other.
 */
#include "core/CleanUp.h"

#include "core/Paths.h"
#include "core/RemoveDuplicates.h"
#include "core/TrashProposal.h"

namespace quorvane {

bool CleanUp::hasInstallerExtension(const QString& name)
{
    // Entries must be in lower case, since the extension is lowered before the lookup: "Setup.DMG"
    // is found as "dmg".
    static const QSet<QString> extensions{
        QStringLiteral("dmg"),  QStringLiteral("pkg"),     QStringLiteral("mpkg"),
        QStringLiteral("deb"),  QStringLiteral("rpm"),     QStringLiteral("appimage"),
        QStringLiteral("snap"), QStringLiteral("flatpak"), QStringLiteral("flatpakref"),
    };
    const QString extension = pathExtension(name);
    return !extension.isEmpty() && extensions.contains(extension.toLower());
}

Proposal CleanUp::propose(const QList<Path>& files, const QList<DuplicateFinder::Group>& groups)
{
    return propose(files, groups, platform::FileStatusReader::current().statuses(files));
}

Proposal CleanUp::propose(const QList<Path>& files, const QList<DuplicateFinder::Group>& groups,
                          const DuplicateFinder::Statuses& statuses)
{
    // statuses[i] describes files[i]; debug builds check the sizes, not the order.
    Q_ASSERT(statuses.size() == static_cast<size_t>(files.size()));
    QSet<Path> trashing = RemoveDuplicates::duplicateCopies(groups);
    for (qsizetype i = 0; i < files.size(); ++i) {
        const Path& file = files.at(i);
        if (!hasInstallerExtension(lastComponent(file)))
            continue;
        const auto& st = statuses[static_cast<size_t>(i)];
        // A folder named "x.pkg", an empty file or one without a status is not added here.
        if (st && isRegularFile(*st) && st->size > 0)
            trashing.insert(file);
    }
    return trashProposal(files, trashing, statuses);
}

} // namespace quorvane
