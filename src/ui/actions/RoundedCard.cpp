/*
 * Paints a filled rounded rectangle and, when asked, an outline that stays within the same bounds.
 */
#include "ui/actions/RoundedCard.h"

#include <QPainter>
#include <QPen>
#include <algorithm>

namespace quorvane {

void RoundedCard::paint(QPainter& painter, const QRectF& bounds) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(bounds, cornerRadius, cornerRadius);
    if (strokeWidth > 0) {
        QPen pen(stroke, strokeWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        // Qt counts dashes in pen widths, so a 2-px stroke gets {2, 2} for 4 px.
        if (isDashed)
            pen.setDashPattern({4 / strokeWidth, 4 / strokeWidth});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const double half = strokeWidth / 2;
        // Follows the inset path; a thick stroke stops at square corners.
        const double radius = std::max(0.0, cornerRadius - half);
        painter.drawRoundedRect(bounds.adjusted(half, half, -half, -half), radius, radius);
    }
    painter.restore();
}

} // namespace quorvane
