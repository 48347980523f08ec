#pragma once

#include "core/CanonicalPaths.h"
#include "core/Path.h"
#include "platform/FileStatus.h"

#include <QByteArray>
#include <QHash>
#include <array>
#include <cstdint>
#include <optional>
#include <system_error>

namespace quorvane {

// The folders one run acts in, each looked up once for the whole run rather than at every step.
//
// canonical() is canonicalPath with each folder resolved once (see CanonicalPaths). A run's own
// steps never move a folder above another step's paths (the plan validator refuses such plans),
// and the folders they create are made where the canonical paths already put them, so the answers
// hold for the whole run.
//
// holder() opens the folder that holds an item, given by its canonical path, for acting inside it,
// once per run: every component is opened without following a symbolic link, so a folder replaced by
// a link since it was resolved is refused rather than followed, and the steps that use the
// descriptor act in the folder that was checked, whatever becomes of its path meanwhile.
//
// For one run on one thread; not shared.
class RunFolders
{
public:
    RunFolders() = default;
    ~RunFolders();
    RunFolders(const RunFolders&) = delete;
    RunFolders& operator=(const RunFolders&) = delete;

    Path canonical(const Path& path) { return m_paths.of(path); }
    // For the validation of the run's plan, so that the run acts on the paths as they were validated.
    CanonicalPaths& canonicalPaths() { return m_paths; }

    struct Folder
    {
        int descriptor = -1; // O_PATH, owned by the RunFolders
        std::uint64_t device = 0;
    };
    // The open folder that holds the item at a canonical path, or the error of opening it: ENOENT
    // for a missing folder, ELOOP or ENOTDIR when one of its components is a symbolic link or not a
    // folder. A failure is not remembered.
    std::optional<Folder> holder(const Path& canonicalPath, std::error_code& error);
    // The name of the item at a canonical path inside its folder, as the kernel takes it.
    static QByteArray entryName(const Path& canonicalPath);
    // The status of the item at a canonical path, as lstat describes it, read inside its folder as
    // holder() opened it (the kernel then walks one name, not the whole path); none when the item is
    // missing or its folder does not open.
    std::optional<platform::FileStatus> status(const Path& canonicalPath);

private:
    // Folders kept open at once; past that all are closed and opened again as they are needed, so
    // that a run over many folders stays far below the process's limit of descriptors.
    static constexpr int maximumOpen = 64;

    CanonicalPaths m_paths;
    QHash<Path, Folder> m_open;
    // The folders asked for last: a move asks for its source's and its destination's folders
    // several times, found here without making their paths again.
    struct Recent
    {
        Path path;
        Folder folder;
    };
    std::array<std::optional<Recent>, 2> m_recent;
    size_t m_nextRecent = 0;
};

} // namespace quorvane
