#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <system_error>

namespace quorvane::platform {

// Where items go when the user throws them away. The process uses the freedesktop.org Trash; a test
// can install another to see what the callers do with its answers.
class Trash
{
public:
    virtual ~Trash() = default;

    // Moves the item at `path` (a symbolic link is moved itself, never followed) into the Trash.
    // Returns the item's path inside the Trash, or none when the Trash does not tell where it went.
    // On failure sets `error` (an errno value in the generic category) and leaves the item in place.
    virtual std::optional<QString> moveToTrash(const QString& path, std::error_code& error) const = 0;

    // The folders whose direct entries are the trashed items, where an item trashed from `path`
    // may have gone. Nothing is created; a folder listed may not exist. None for a Trash that does
    // not tell.
    virtual QStringList itemFolders(const QString& path) const
    {
        (void)path;
        return {};
    }

    // Forgets an item that left the Trash from `pathInTrash` (put back where it came from): removes
    // what the Trash kept about it. Errors are ignored.
    virtual void forgetItem(const QString& pathInTrash) const { (void)pathInTrash; }

    // Where the item at `pathInTrash` was thrown away from, as the Trash recorded it; none when it
    // keeps no readable record of that item (or does not tell).
    virtual std::optional<QString> originalPath(const QString& pathInTrash) const
    {
        (void)pathInTrash;
        return std::nullopt;
    }

    // The Trash in use: the freedesktop one unless a test installed another.
    static const Trash& current();
    // Installs a Trash for the whole process (nullptr restores the freedesktop one). Not thread-safe:
    // tests install before they start work.
    static void install(const Trash* trash);
};

// The freedesktop.org Trash (version 1.0 of its standard), written here rather than taken from
// QFile::moveToTrash: Qt 6.4 drops the errno of a failure, refuses dangling symbolic links, writes
// the "Path" key unescaped, and trashes into "./files" of the working folder when the user's data
// folder does not exist yet.
//
// An item on the file system of the home Trash ($XDG_DATA_HOME/Trash, by default
// ~/.local/share/Trash) goes there. An item on another file system goes to the Trash at the top of
// that file system: $topdir/.Trash/$uid when an administrator made $topdir/.Trash (a real folder
// with the sticky bit), else $topdir/.Trash-$uid, created when missing. Items never cross file
// systems: when neither top folder can be used the move fails. Each item gets a "files" entry and an
// "info/<name>.trashinfo" file (Path percent-encoded, absolute for the home Trash and relative to
// $topdir otherwise; DeletionDate in local time); names already taken get a counter
// ("photo.2.jpg"). The info file is created first, exclusively, and removed again when the move
// fails, and the move itself is an exclusive rename, so nothing in the Trash is ever replaced.
class FreedesktopTrash final : public Trash
{
public:
    std::optional<QString> moveToTrash(const QString& path, std::error_code& error) const override;
    // The "files" folder of the home Trash for an item on its file system; else those of the
    // Trash at the top of the item's file system, $topdir/.Trash/$uid/files then
    // $topdir/.Trash-$uid/files.
    QStringList itemFolders(const QString& path) const override;
    // Removes the item's info file ("info/<name>.trashinfo") when the path is a direct entry of a
    // "files" folder.
    void forgetItem(const QString& pathInTrash) const override;
    // The "Path" key of the item's info file, percent-decoded; a relative one is taken from the top
    // of the file system whose Trash holds the item. None without an info file, or one without
    // that key in its "[Trash Info]" group.
    std::optional<QString> originalPath(const QString& pathInTrash) const override;

    // $XDG_DATA_HOME/Trash (an absolute XDG_DATA_HOME only), else $HOME/.local/share/Trash.
    static QString homeTrashFolder();
    // The info file that describes an item trashed at `pathInTrash` (a direct entry of "files").
    static QString infoPath(const QString& pathInTrash);
};

} // namespace quorvane::platform
