#include "platform/BackendChoice.h"

namespace quorvane::platform {

namespace {

BackendChoice::HotKeys chooseHotKeys(const SessionInfo& session)
{
    const bool waylandSession =
        session.sessionType.compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0;
    if (session.qtPlatform == QLatin1String("xcb") && !waylandSession)
        return BackendChoice::HotKeys::x11Grab;
    const bool onADesktop =
        session.qtPlatform == QLatin1String("xcb") || session.qtPlatform.startsWith(QLatin1String("wayland"));
    if (onADesktop && session.hasGlobalShortcutsPortal)
        return BackendChoice::HotKeys::portal;
    return BackendChoice::HotKeys::unavailable;
}

} // namespace

BackendChoice BackendChoice::choose(const SessionInfo& session)
{
    BackendChoice choice;
    choice.hotKeys = chooseHotKeys(session);
    choice.fileManagerFolder =
        session.hasFileManager1 ? FileManagerFolder::fileManager1 : FileManagerFolder::unavailable;
    choice.surface = session.hasTray ? Surface::trayIcon : Surface::startupNotice;
    choice.fileIndex = session.hasFileIndex ? FileIndex::tracker : FileIndex::folderWalk;
    return choice;
}

} // namespace quorvane::platform
