#pragma once

#include <QByteArray>
#include <QString>
#include <system_error>

// Renaming, copying and removing items of the file system by path, with the kernel's calls. None of
// these ever replaces an item that already exists. Errors are errno values in the generic category.
namespace quorvane::platform {

// Gives the item at `from` the name `to` unless something already has that name (EEXIST then).
// renameat2(RENAME_NOREPLACE); where the file system refuses the flag (EINVAL), a file, link or other
// non-folder is moved with renameByLink, and a folder fails with EINVAL. Never a plain rename(2),
// which replaces its target silently.
std::error_code exclusiveRename(const QString& from, const QString& to);
// The same for names relative to open folders (AT_FDCWD for the working folder), given as the
// kernel's bytes.
std::error_code exclusiveRenameAt(int fromFolder, const QByteArray& fromName, int toFolder,
                                  const QByteArray& toName);

// link(2) then unlink(2): the exclusive move for file systems without RENAME_NOREPLACE. A folder
// cannot be moved this way (EISDIR). When the old name cannot be removed, the new link is removed
// again so that the item stays only at its old place, and the error of the first unlink is returned.
std::error_code renameByLink(const QString& from, const QString& to);
std::error_code renameByLinkAt(int fromFolder, const QByteArray& fromName, int toFolder,
                               const QByteArray& toName);

// Copies the item at `from` to the new name `to`, which must not exist: a regular file's data, a
// folder with everything below it, a symbolic link as a link (never followed), a named pipe as a
// named pipe. Permission bits and times are copied; the owner and the extended attributes where the
// target file system and our rights allow. Each copied file and folder is flushed to the disk before
// the copy returns, so a caller may remove the source once the copy is renamed into place. Sockets
// and device nodes are not copied (EOPNOTSUPP). On failure a partial copy may remain at `to`.
std::error_code copyTree(const QString& from, const QString& to);

// Removes the item at `path` and, for a folder, everything below it; symbolic links are removed,
// never followed. Goes on past errors and returns the first one.
std::error_code removeTree(const QString& path);
// The same for a path given as the kernel's bytes (a name read from a folder listing).
std::error_code removeTree(const QByteArray& encodedPath);

// removeTree for an item this program made, such as a copy whose folders kept the read-only bits of
// their originals: a folder on the way that its owner cannot list or change gets the owner's read,
// write and search bits back, so that its entries can go. Never use it on the user's own items.
std::error_code removeOwnTree(const QString& path);
std::error_code removeOwnTree(const QByteArray& encodedPath);

// Whether the permission bits let us remove the item at `path` whole: its folder and, for a folder,
// the folder itself and every folder below it can be listed and changed (EACCES, or the error met
// while looking, when not). Asked before removing an item that must go whole or not at all; the
// answer may be out of date by the time the removal runs.
std::error_code checkRemovable(const QString& path);

// Flushes a folder's entries (names created, renamed or removed in it) to the disk.
std::error_code syncFolder(const QString& folder);

} // namespace quorvane::platform
