/*
 * Strokes a rounded outline just inside a control's bounds, after asking the control and its
 * window whether the focus is to be shown.
 */
#include "ui/foundation/FocusRing.h"

#include "ui/foundation/Tokens.h"

#include <QPainter>
#include <QWidget>

namespace quorvane {

bool FocusRing::isShown(const QWidget* control)
{
    return control->hasFocus() && control->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void FocusRing::paint(QPainter& painter, const QWidget* control, const QRectF& bounds, double radius)
{
    if (!isShown(control))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Tokens::borderSelected.resolved(platform::Appearance::current().settings()), width));
    painter.setBrush(Qt::NoBrush);
    const QRectF edge = bounds.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    // Half the shorter side caps the radius: bounds 16 high leave an edge of 14.5, so at most
    // 7.25.
    const double r = std::min(radius, std::min(edge.width(), edge.height()) / 2);
    painter.drawRoundedRect(edge, r, r);
    painter.restore();
}

} // namespace quorvane
