#include "app/PanelGeometry.h"

#include <cmath>

namespace quorvane::PanelGeometry {

QRect fittedToContent(const QRect& frame, const QSize& size, const std::optional<QRect>& available)
{
    int top = frame.top();
    if (available) {
        const int areaBottom = available->y() + available->height(); // one past the last row
        if (top + size.height() > areaBottom)
            top = areaBottom - size.height();
        if (top < available->top())
            top = available->top();
    }
    return QRect(frame.x(), top, size.width(), size.height());
}

QRect refittedWidth(const QRect& frame, int width)
{
    const double middle = frame.x() + frame.width() / 2.0;
    return QRect(static_cast<int>(std::lround(middle - width / 2.0)), frame.y(), width, frame.height());
}

} // namespace quorvane::PanelGeometry
