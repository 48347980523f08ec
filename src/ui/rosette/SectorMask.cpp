#include "ui/rosette/SectorMask.h"

#include <QBitmap>
#include <QPainter>

namespace quorvane {

QRegion sectorMask(const QPainterPath& outline)
{
    if (outline.isEmpty())
        return {};
    // Drawn rather than converted from a polygon, so that the region follows the curves to the pixel;
    // a 5 px pen grows it by 2.5 px on every side.
    const double grow = 2.5;
    const QRect box =
        outline.boundingRect().adjusted(-grow - 1, -grow - 1, grow + 1, grow + 1).toAlignedRect();
    QBitmap bitmap(box.size());
    bitmap.fill(Qt::color0);
    {
        QPainter painter(&bitmap);
        painter.translate(-box.topLeft());
        painter.setPen(QPen(Qt::color1, 2 * grow, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::color1);
        painter.drawPath(outline);
    }
    return QRegion(bitmap).translated(box.topLeft());
}

} // namespace quorvane
