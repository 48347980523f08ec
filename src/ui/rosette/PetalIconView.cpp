#include "ui/rosette/PetalIconView.h"

#include "ui/foundation/AccessibilityHidden.h"
#include "ui/foundation/Symbols.h"
#include "ui/foundation/Tokens.h"

#include <QPainter>
#include <cmath>

namespace quorvane {

PetalIconView::PetalIconView(const QString& symbol, const std::optional<QString>& emoji,
                             std::optional<PetalColor> color, bool isHighlighted, double size,
                             QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_emoji(emoji)
    , m_color(color)
    , m_highlighted(isHighlighted)
    , m_size(size)
{
    hideFromAccessibility(this);
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
            qOverload<>(&QWidget::update));
}

void PetalIconView::setSymbol(const QString& symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    update();
}

void PetalIconView::setEmoji(const std::optional<QString>& emoji)
{
    if (emoji == m_emoji)
        return;
    m_emoji = emoji;
    update();
}

void PetalIconView::setColor(std::optional<PetalColor> color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void PetalIconView::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

void PetalIconView::setIconSize(double size)
{
    if (size == m_size)
        return;
    m_size = size;
    updateGeometry();
    update();
}

QSize PetalIconView::sizeHint() const
{
    // An emoji is as wide as it is high at most; a little room for its ascent and descent.
    const int side = int(std::ceil(m_size * 1.25));
    return {side, side};
}

QColor PetalIconView::symbolColor(std::optional<PetalColor> color, bool isHighlighted,
                                  const platform::Appearance::Settings& settings)
{
    if (isHighlighted)
        return Tokens::iconOnAccent.resolved(settings);
    if (!color)
        return Tokens::iconPrimary.resolved(settings);
    return foregroundColor(*color).resolved(settings);
}

void PetalIconView::paint(QPainter& painter, const QPointF& centre, const QString& symbol,
                          const std::optional<QString>& emoji, const QColor& symbolColor, double size)
{
    if (emoji) {
        painter.save();
        painter.setFont(Tokens::font(size));
        // An emoji keeps its own colours, highlighted or not; a font without colour glyphs draws it
        // in the primary text colour.
        painter.setPen(Tokens::textPrimary.color());
        const double box = size * 2;
        painter.drawText(QRectF(centre.x() - box / 2, centre.y() - box / 2, box, box), Qt::AlignCenter,
                         *emoji);
        painter.restore();
        return;
    }
    Symbols::paint(painter, QRectF(centre.x() - size / 2, centre.y() - size / 2, size, size), symbol,
                   symbolColor);
}

void PetalIconView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto settings = platform::Appearance::current().settings();
    paint(painter, QRectF(rect()).center(), m_symbol, m_emoji, symbolColor(m_color, m_highlighted, settings),
          m_size);
}

} // namespace quorvane
