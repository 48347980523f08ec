#include "LaptopScreen.h"

#include <QGuiApplication>
#include <QScreen>
#include <qpa/qwindowsysteminterface.h>

namespace quorvane::test {

bool useLaptopScreen()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    // What a platform reports when the screen or the work area left by the desktop's panels changes.
    QWindowSystemInterface::handleScreenGeometryChange(screen, laptopScreen, laptopArea);
    QWindowSystemInterface::flushWindowSystemEvents();
    return screen->geometry() == laptopScreen && screen->availableGeometry() == laptopArea;
}

} // namespace quorvane::test
