/*
 * Works out where a fixed-size window goes, with screens consulted only in `bounds`, so that
 * `origin` depends on its arguments alone.
 */
#include "ui/quicklook/QuickLookPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace quorvane {

QPoint QuickLookPlacement::origin(const QRect& anchor, const QRect& bounds)
{
    const int width = windowSize.width();
    // QRect's right() is the last pixel inside; the edges compared here are the ones past it.
    const int anchorEnd = anchor.x() + anchor.width();
    const int boundsEnd = bounds.x() + bounds.width();
    int x = 0;
    // In bounds from 0 to 1920, an anchor at 100, 600 wide, needs 700 + 12 + 480 = 1192, so x is
    // 712; at 1200 it would need 2292, so x is 1200 - 492 = 708.
    if (boundsEnd >= anchorEnd + gap + width)
        x = anchorEnd + gap;
    else if (bounds.x() <= anchor.x() - gap - width)
        x = anchor.x() - gap - width;
    else
        x = int(std::lround(anchor.x() + anchor.width() / 2.0 - width / 2.0));
    return QPoint(x, anchor.y());
}

QRect QuickLookPlacement::bounds(const QRect& anchor)
{
    if (QScreen* screen = QGuiApplication::screenAt(anchor.center()))
        return screen->availableGeometry();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return anchor;
}

} // namespace quorvane
