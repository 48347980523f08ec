#pragma once

#include "core/DuplicateFinder.h"
#include "core/Proposal.h"

namespace quorvane {

// The clean-up action: the duplicate copies plus every installer of the selection go to the Trash.
struct CleanUp
{
    static Proposal propose(const QList<Path>& files, const QList<DuplicateFinder::Group>& groups);
    // The same from the files' statuses as the search handed them back.
    static Proposal propose(const QList<Path>& files, const QList<DuplicateFinder::Group>& groups,
                            const DuplicateFinder::Statuses& statuses);

    // Whether a name's extension, in lower case, is one of an installer: disk images and installer
    // packages ("dmg", "pkg", "mpkg") and the Linux packages and bundles ("deb", "rpm", "appimage",
    // "snap", "flatpak", "flatpakref").
    static bool hasInstallerExtension(const QString& name);
};

} // namespace quorvane
