/*
 * Fades in and scales the source's content about the canvas centre: setState stores the two inputs
 * and requests a repaint, then draw reads them, going through a pixmap while progress is below 1.
 */
#include "ui/rosette/RosaceEntranceEffect.h"

#include "ui/rosette/RosaceGeometry.h"

#include <QPainter>

namespace quorvane {

RosaceEntranceEffect::RosaceEntranceEffect(QObject* parent)
    : QGraphicsEffect(parent)
{
}

void RosaceEntranceEffect::setState(double progress, double startScale)
{
    if (progress == m_progress && startScale == m_startScale)
        return;
    m_progress = progress;
    m_startScale = startScale;
    update();
}

void RosaceEntranceEffect::draw(QPainter* painter)
{
    if (m_progress >= 1) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap content = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    const QPointF centre = RosaceGeometry::centre();
    const double s = scale(m_progress, m_startScale);
    painter->save();
    painter->setOpacity(painter->opacity() * std::max(0.0, m_progress));
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Moving the centre to the origin, scaling and moving back keeps it fixed: from a start scale
    // of 0.9, progress 0.5 gives 0.95, so a point 100 away lands at 95.
    painter->translate(centre);
    painter->scale(s, s);
    painter->translate(-centre);
    painter->drawPixmap(offset, content);
    painter->restore();
}

} // namespace quorvane
