#pragma once

#include "core/Path.h"

#include <QByteArray>
#include <QList>
#include <optional>
#include <sys/types.h>

// Questions the undo asks of items on disk.
namespace quorvane {

// Whether two items hold the same contents: two regular files with the same bytes, two symbolic
// links with the same target, two folders with the same names holding the same contents (below,
// recursively), two named pipes. Permissions, owners and times are not compared. Links are never
// followed. Anything that cannot be read makes the answer false.
bool sameContents(const Path& first, const Path& second);

// The same, except that a folder of `part` may lack entries that its counterpart in `whole` holds,
// at any depth: what remains of a folder partly removed is contained in a whole copy of it. Every
// item `part` holds has a counterpart in `whole` with the same contents.
bool isContainedIn(const Path& part, const Path& whole);

// The names in a folder as the kernel gives them, "." and ".." left out; none when it cannot be
// listed.
std::optional<QList<QByteArray>> folderEntries(const Path& folder);

// The device and inode of the item at a path as the kernel's bytes (a symbolic link itself).
struct ItemIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
};
std::optional<ItemIdentity> itemIdentity(const QByteArray& encodedPath);

} // namespace quorvane
