#include "ui/rosette/SectorMask.h"

#include <QBitmap>
#include <QImage>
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
    // Painted on a 32-bit image rather than on the bitmap itself: painting on a one-bit pixmap leaves
    // stray pixels that differ from one call to the next, and a hole in the mask cuts the outline.
    QImage image(box.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.translate(-box.topLeft());
        painter.setPen(QPen(Qt::black, 2 * grow, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::black);
        painter.drawPath(outline);
    }
    return QRegion(QBitmap::fromImage(image.createAlphaMask(Qt::ThresholdAlphaDither)))
        .translated(box.topLeft());
}

} // namespace quorvane
