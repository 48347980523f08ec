#pragma once

#include "core/Path.h"

#include <QHash>
#include <optional>

namespace quorvane {

// canonicalPath for many paths at one moment: each folder is resolved once, however many paths lie
// in it, where canonicalPath resolves every folder of every path again (realpath reads each
// component of the folder). The answers are those canonicalPath gives as long as the folders seen so
// far are neither moved nor replaced; a folder that did not exist and is then created below the
// resolved folder it was carried over from keeps its answer. Keep one for a single validation or a
// single run, not longer.
class CanonicalPaths
{
public:
    Path of(const Path& path);

private:
    // The canonical form of a folder given as written: its resolved path, or that of the deepest
    // existing folder above it followed by the components below, as written; none when not even "/"
    // resolves.
    std::optional<Path> folder(const Path& folder);

    QHash<Path, std::optional<Path>> m_folders;
    // The answers given so far, by path as given: a run asks again for every path its validation
    // asked for.
    QHash<Path, Path> m_answers;
};

} // namespace quorvane
