#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace quorvane {

// The rounded rectangles of the editor's rows and cards: a fill, then an outline stroked inside the
// bounds (none when `strokeWidth` is 0), solid or in 4-px dashes with 4-px gaps.
struct RoundedCard
{
    double cornerRadius = 12;
    QColor fill = Qt::transparent;
    QColor stroke = Qt::transparent;
    double strokeWidth = 0;
    bool isDashed = false;

    void paint(QPainter& painter, const QRectF& bounds) const;
};

} // namespace quorvane
