#pragma once

#include "core/Path.h"
#include "execution/FaultPoint.h"
#include "execution/FileFailure.h"
#include "execution/RunFolders.h"
#include "execution/Step.h"

#include <cstdint>

// The file-system primitives that runs, undos and conversions build on. They act on paths, call the
// kernel directly, hold no state and run on the caller's thread. Nothing here ever replaces an item
// that exists.
namespace quorvane {

class Journal;

// The hidden temporary next to `path`: the folder of `path` with the name ".quorvane-<step id>.partial"
// (".quorvane-annulation-<step id>.partial" while undoing), the id being 0 for a step not yet
// inserted. The name depends only on the step's id, so the journal row is enough to find it again.
Path temporaryPath(const Path& path, const Step& step, bool annulation);

// Removes the temporary (a file or a whole folder) and its companions, the entries of its folder
// whose names begin with the temporary's name followed by "." (what a conversion may leave next to
// its output). Errors are ignored.
void removeTemporary(const Path& path);

// Moves the item at `from` to `to` without ever replacing an existing item.
// On one file system: an exclusive rename (renameat2 with RENAME_NOREPLACE, or link and unlink where
// the file system refuses the flag). Across file systems: the item is copied to `temporary` (which
// must lie on the destination's file system, the executor passes the temporary next to `to`), the
// hook is called with afterCopy, the copy takes the name `to` by an exclusive rename, the hook is
// called with afterCrossVolumeRename, and the source is removed (a folder entry by entry, the hook
// called with sourcePartlyRemoved after each). Throws FileFailure: the errno mapping of the failure
// (destinationExists when `to` is taken, also when it was taken at the last moment), or
// sourceLeftBehind when the item reached `to` but could not be removed from `from`; the temporary
// never outlives a failure.
// With the folders of a run, `from` and `to` are canonical paths and the rename acts inside their
// folders as opened there: a folder of either path that cannot be opened that way (one of its
// components became a symbolic link) fails the move with the error of opening it.
// Returns true when the item was renamed, so that it is the same item (the same inode) at `to`,
// false when it was copied.
bool moveItem(const Path& from, const Path& to, const Path& temporary,
              const FaultInjection& faultInjection = {}, RunFolders* folders = nullptr);

// Moves the item at `path` to the Trash and records in the step's destination where it went (none
// when the Trash does not tell). Throws FileFailure with the reason of the failure; the item then
// stays where it was.
void moveToTrash(Step& step, const Path& path);

// Creates the missing folders above `destination`, from the farthest to the nearest, each as a
// journalled step of kind createDirectory (inserted as started, hook beforeOperation, mkdir with
// mode 0777 before the umask, then done with hook beforeJournalUpdate, or failed). A folder that
// cannot be created throws FileFailure and the remaining ones are not attempted; a journal failure
// is passed on as the JournalError it is. A dangling symbolic link counts as existing. With the
// folders of a run, a parent folder that opens there is known to exist without looking again.
void createMissingFolders(const Path& destination, std::int64_t runID, Journal& journal,
                          const FaultInjection& faultInjection = {}, RunFolders* folders = nullptr);

} // namespace quorvane
