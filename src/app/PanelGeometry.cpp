#include "app/PanelGeometry.h"

#include <algorithm>
#include <cmath>

namespace quorvane::PanelGeometry {

QRect fittedToContent(const QRect& frame, const QSize& size, const std::optional<QRect>& available)
{
    int top = frame.top();
    int height = size.height();
    if (available) {
        height = std::min(height, available->height());
        const int areaBottom = available->y() + available->height(); // one past the last row
        if (top + height > areaBottom)
            top = areaBottom - height;
        if (top < available->top())
            top = available->top();
    }
    return QRect(frame.x(), top, size.width(), height);
}

QRect refittedWidth(const QRect& frame, int width)
{
    const double middle = frame.x() + frame.width() / 2.0;
    return QRect(static_cast<int>(std::lround(middle - width / 2.0)), frame.y(), width, frame.height());
}

QPoint centred(const QSize& size, const QRect& available)
{
    const double x = available.x() + (available.width() - size.width()) / 2.0;
    const double y = available.y() + (available.height() - size.height()) / 2.0;
    return QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
}

} // namespace quorvane::PanelGeometry
