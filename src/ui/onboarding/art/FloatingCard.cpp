/*
 * Provides the frame around a card's content: sizing, shadow, fill, clipping and border. A
 * subclass constructor ends with fitContent(), which stores the height that cardSize(), cardRect()
 * and painting then rely on. Until that call the content height is 0 and the widget has no fixed
 * size.
 */
#include "ui/onboarding/art/FloatingCard.h"

#include "ui/foundation/CardOutline.h"
#include "ui/foundation/Tokens.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace quorvane {

FloatingCard::FloatingCard(double cardWidth, double padding, QWidget* parent)
    : QWidget(parent)
    , m_cardWidth(cardWidth)
    , m_padding(padding)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A change of appearance repaints the card but does not measure it again.
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
            qOverload<>(&QWidget::update));
}

QSizeF FloatingCard::cardSize() const
{
    return {m_cardWidth, m_contentHeight + 2 * m_padding};
}

QRectF FloatingCard::cardRect() const
{
    return {QPointF(outset(), outset()), cardSize()};
}

int FloatingCard::outset()
{
    return int(std::ceil(shadow().reach()));
}

Shadow FloatingCard::shadow()
{
    return {Tokens::shadowFloating.color(), 10, {0, 8}};
}

void FloatingCard::paintFrame(QPainter& painter, const QRectF& card, double radius)
{
    QPainterPath shape;
    shape.addRoundedRect(card, radius, radius);
    shadow().paint(painter, shape);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, Tokens::surface.color());
    painter.restore();
}

void FloatingCard::paintBorder(QPainter& painter, const QRectF& card, double radius)
{
    paintCardOutline(painter, card, radius, platform::Appearance::current().settings());
}

void FloatingCard::fitContent()
{
    m_contentHeight = contentHeight();
    const QSizeF size = cardSize();
    // Fractional sizes round up so the widget holds the whole card: a height of 200.4 gives 201,
    // plus the outset twice.
    setFixedSize(int(std::ceil(size.width())) + 2 * outset(), int(std::ceil(size.height())) + 2 * outset());
}

void FloatingCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    paintFrame(painter, card, cornerRadius);
    // The clip keeps square-edged content, such as a full-width divider, inside the rounded
    // corners. It is lifted before the border is drawn, so the outline lies whole over the
    // content.
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(card, cornerRadius, cornerRadius);
    painter.setClipPath(clip);
    paintContent(painter, card.adjusted(m_padding, m_padding, -m_padding, -m_padding));
    painter.restore();
    paintBorder(painter, card, cornerRadius);
}

} // namespace quorvane
