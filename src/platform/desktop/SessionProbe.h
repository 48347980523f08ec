#pragma once

#include "platform/SessionInfo.h"

#include <QProcessEnvironment>

namespace quorvane::platform {

// Reads what the session offers: its variables, and the desktop services that answer on the
// session bus. Asks each service once with a short time-out, so a silent bus costs a fraction of a
// second at most. Blocks meanwhile: the start runs it on a thread of its own while the rest gets
// ready.
class SessionProbe
{
public:
    // The tray is Qt's to tell (it knows both the StatusNotifier and the XEmbed trays), so the
    // caller passes it in.
    static SessionInfo
    probe(const QString& qtPlatform, bool hasTray,
          const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    // What is known without asking the bus: the platform, the session's variables and the tray;
    // the services are left as absent.
    static SessionInfo
    known(const QString& qtPlatform, bool hasTray,
          const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

    static bool hasGlobalShortcutsPortal();
    static bool hasFileManager1();
    // Tracker's file miner, the index of the file search.
    static bool hasFileIndex();

private:
    // Whether the bus name has an owner or the bus can start one.
    static bool answersOrCanStart(const QString& name);
};

} // namespace quorvane::platform
