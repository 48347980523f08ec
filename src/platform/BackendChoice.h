#pragma once

#include "platform/SessionInfo.h"

namespace quorvane::platform {

// Which implementation serves each desktop service for the life of the process. Chosen once from
// the session by `choose`, then handed to whoever needs it: nothing asks the session again.
struct BackendChoice
{
    enum class HotKeys
    {
        x11Grab,    // keys grabbed on the X root window
        portal,     // the desktop's GlobalShortcuts portal
        unavailable // no global key: `quorvane --rosace` bound in the desktop's own settings
    };
    enum class FileManagerFolder
    {
        fileManager1, // the folder of the front file-manager window, where it is published
        unavailable
    };
    enum class Surface
    {
        trayIcon,     // the icon in the system tray
        startupNotice // no tray host: the application says once how to reach it
    };

    enum class FileIndex
    {
        tracker,   // Tracker's index: names and text
        folderWalk // the scope folders walked at each search: names only
    };

    HotKeys hotKeys = HotKeys::unavailable;
    FileManagerFolder fileManagerFolder = FileManagerFolder::unavailable;
    Surface surface = Surface::startupNotice;
    FileIndex fileIndex = FileIndex::folderWalk;

    // X11 grabs serve only a real X11 session: under XWayland they see the keys of X clients
    // alone, so a Wayland session needs the portal.
    static BackendChoice choose(const SessionInfo& session);

    friend bool operator==(const BackendChoice&, const BackendChoice&) = default;
};

} // namespace quorvane::platform
