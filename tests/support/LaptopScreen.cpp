#include "LaptopScreen.h"

#include <QGuiApplication>
#include <QScreen>
#include <qpa/qwindowsysteminterface.h>

namespace quorvane::test {

bool useLaptopScreen(const QRect& area)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    // What a platform reports when the screen or the work area left by the desktop's panels changes.
    QWindowSystemInterface::handleScreenGeometryChange(screen, laptopScreen, area);
    QWindowSystemInterface::flushWindowSystemEvents();
    return screen->geometry() == laptopScreen && screen->availableGeometry() == area;
}

} // namespace quorvane::test
