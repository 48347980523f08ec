/*
 * Paints a widget's background as a filled rounded shape with a border drawn over it. Colours are
 * resolved from their tokens during the paint itself, so a change of appearance needs nothing more
 * than an update.
 */
#include "ui/onboarding/RoundedCard.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvane {

RoundedCard::RoundedCard(const ColorToken& fill, const ColorToken& border, double borderWidth,
                         QWidget* parent)
    : QWidget(parent)
    , m_fill(fill)
    , m_border(border)
    , m_borderWidth(borderWidth)
{
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
            qOverload<>(&QWidget::update));
}

void RoundedCard::setBorder(const ColorToken& border, double width)
{
    // The early return spares a repaint when an owner sets the same border again.
    if (border == m_border && width == m_borderWidth)
        return;
    m_border = border;
    m_borderWidth = width;
    update();
}

void RoundedCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(bounds, cornerRadius, cornerRadius);
    painter.fillPath(shape, m_fill.color());
    // The stroke lies inside the edge: half a width in, with the corner shrunk to match.
    const double inset = m_borderWidth / 2;
    painter.setPen(QPen(m_border.color(), m_borderWidth));
    painter.setBrush(Qt::NoBrush);
    // With a width of 1.5 the inset is 0.75 and the radius 11.25, so the outer edge of the stroke
    // meets the edge of the fill.
    painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), cornerRadius - inset,
                            cornerRadius - inset);
}

} // namespace quorvane
