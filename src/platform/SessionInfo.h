#pragma once

#include <QString>

namespace quorvane::platform {

// What the desktop session offers, read once at start; the backends are chosen from it.
struct SessionInfo
{
    QString qtPlatform;     // Qt's platform plugin: "xcb", "wayland", "offscreen", …
    QString sessionType;    // XDG_SESSION_TYPE: "x11", "wayland", "tty" or empty
    QString currentDesktop; // XDG_CURRENT_DESKTOP, as the session sets it ("GNOME", "KDE", …)
    bool hasTray = false;   // a system tray host answers
    bool hasGlobalShortcutsPortal = false; // org.freedesktop.portal.GlobalShortcuts answers
    bool hasFileManager1 = false;          // org.freedesktop.FileManager1 answers or can be started
    bool hasFileIndex = false;             // Tracker's file miner answers or can be started

    friend bool operator==(const SessionInfo&, const SessionInfo&) = default;
};

} // namespace quorvane::platform
