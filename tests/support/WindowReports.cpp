#include "WindowReports.h"

#include <QWindow>
#include <qpa/qplatformwindow.h>
#include <qpa/qwindowsysteminterface.h>

namespace quorvane::test {

void reportWindowGeometry(QWindow* window, const QRect& geometry)
{
    // As a platform does: it keeps the place it hears of, then tells Qt (only the platform's own
    // record changes: the platform window is not asked to move).
    window->handle()->QPlatformWindow::setGeometry(geometry);
    QWindowSystemInterface::handleGeometryChange<QWindowSystemInterface::SynchronousDelivery>(window,
                                                                                              geometry);
}

} // namespace quorvane::test
