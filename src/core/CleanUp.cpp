#include "core/CleanUp.h"

#include "core/Paths.h"
#include "core/RemoveDuplicates.h"
#include "core/TrashProposal.h"

namespace quorvane {

bool CleanUp::hasInstallerExtension(const QString& name)
{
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
    QSet<Path> trashing = RemoveDuplicates::duplicateCopies(groups);
    for (const Path& file : files) {
        if (!hasInstallerExtension(lastComponent(file)))
            continue;
        const auto st = fileStat(file);
        if (st && isRegularFile(*st) && st->size > 0)
            trashing.insert(file);
    }
    return trashProposal(files, trashing);
}

} // namespace quorvane
