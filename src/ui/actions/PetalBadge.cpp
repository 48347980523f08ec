/*
 * Draws the petal's disc and icon entirely in paintEvent from the stored Look. Colours are
 * resolved against the current appearance at each paint, so a new look or an appearance change
 * only has to request a repaint.
 */
#include "ui/actions/PetalBadge.h"

#include "ui/foundation/AccessibilityHidden.h"
#include "ui/foundation/Tokens.h"
#include "ui/rosette/PetalIconView.h"

#include <QPainter>

namespace quorvane {

PetalBadge::PetalBadge(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(int(side), int(side));
    hideFromAccessibility(this);
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
            qOverload<>(&QWidget::update));
}

void PetalBadge::setLook(const Look& look)
{
    if (look == m_look)
        return;
    m_look = look;
    update();
}

void PetalBadge::paintEvent(QPaintEvent*)
{
    const auto settings = platform::Appearance::current().settings();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so the disc and the icon are both dimmed.
    painter.setOpacity(m_look.opacity);
    const QPointF centre = QRectF(rect()).center();
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_look.color ? tintColor(*m_look.color).resolved(settings)
                                  : Tokens::surfaceRaised.resolved(settings));
    // A radius of 16 around the centre of the 32-px widget makes the disc touch its edges.
    painter.drawEllipse(centre, side / 2, side / 2);
    PetalIconView::paint(painter, centre, m_look.symbol, m_look.emoji,
                         PetalIconView::symbolColor(m_look.color, false, settings), iconSize);
}

} // namespace quorvane
