#include "ui/foundation/CardOutline.h"

#include "ui/foundation/Tokens.h"

#include <QPainter>
#include <QPen>
#include <algorithm>

namespace quorvane {

void paintCardOutline(QPainter& painter, const QRectF& bounds, double cornerRadius,
                      const platform::Appearance::Settings& settings)
{
    constexpr double width = 1;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Tokens::border.resolved(settings), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF inside = bounds.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    const double radius = std::max(0.0, cornerRadius - width / 2);
    painter.drawRoundedRect(inside, radius, radius);
    painter.restore();
}

} // namespace quorvane
