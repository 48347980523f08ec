#pragma once

#include <QString>
#include <optional>

namespace quorvane::platform {

// The file manager's context action « Ranger avec Quorvane », which runs `quorvane -- PATH…` with
// the selected items: installed in, and removed from, the user's own configuration of each file
// manager we know, below a home folder.
//
// - Nautilus and Caja: an executable script in their scripts folder (the selection comes as its
//   arguments).
// - Dolphin: a service menu (an executable desktop entry) in kio/servicemenus.
// - Nemo: an action file in nemo/actions.
// - Thunar: one custom action in Thunar's uca.xml, which also holds the user's own actions: the
//   file is read and written back as XML, every other action kept as it was.
class FileManagerIntegration
{
public:
    enum class FileManager
    {
        nautilus,
        dolphin,
        nemo,
        caja,
        thunar
    };

    // Why an installation or a removal did not happen. Declared in this order.
    enum class Failure
    {
        cannotWrite,            // a folder or a file could not be written
        unreadableConfiguration // Thunar's uca.xml is no XML we can read: left untouched
    };

    // `home`: the user's home folder; `program`: the command the action runs (an absolute path, or
    // a name found on the PATH).
    FileManagerIntegration(QString home, QString program);

    // The file of our action for that file manager (Thunar's: uca.xml).
    QString actionPath(FileManager manager) const;
    bool isInstalled(FileManager manager) const;
    // Writes (or rewrites) our action; none on success.
    std::optional<Failure> install(FileManager manager) const;
    // Removes our action only; none on success (also when it was not installed).
    std::optional<Failure> remove(FileManager manager) const;

    // The user's file manager: from the desktop (XDG_CURRENT_DESKTOP, "GNOME", "KDE", …), else from
    // the desktop entry that opens folders ("org.gnome.Nautilus.desktop", …); none when neither
    // names one we know.
    static std::optional<FileManager> detect(const QString& currentDesktop, const QString& folderHandler);
    // The desktop entry that opens folders, as `xdg-mime query default inode/directory` says; empty
    // when it cannot be asked.
    static QString folderHandler();

    // How a file manager that is running comes to show the action once installed: none when it
    // reads it again at once (Nautilus and Caja watch their scripts folder, Nemo its actions folder,
    // Dolphin reads its service menus at each right-click); else the command that quits it, after
    // which it reads the action as it starts again (Thunar reads uca.xml once, when it starts, and
    // often runs on as a service with no window: closing its windows is not enough).
    static std::optional<QString> quitToShowAction(FileManager manager);
    // Whether the file manager publishes the folder of its window on the session bus, which the
    // rosette's key reads (only Nautilus does: `OpenWindowsWithLocations`); with any other, the
    // rosette asks for a folder.
    static bool publishesWindowFolder(FileManager manager);

    // The action's name, the same in every language and every file manager: the sentences that
    // name it match the menu whatever the interface's language.
    static QString actionName();
    // Marks Thunar's action as ours.
    static QString thunarUniqueId() { return QStringLiteral("quorvane-ranger-avec-quorvane"); }

private:
    QString m_home;
    QString m_program;
};

} // namespace quorvane::platform
