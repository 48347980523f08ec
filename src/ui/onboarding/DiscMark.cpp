/*
 * Draws a fixed square holding an optional disc with a symbol or a text over it. Both public
 * constructors delegate the shared setup to the private one, then fill the fields of their own
 * form; paintEvent tells the forms apart by whether the symbol name is empty. Tokens are stored
 * and turned into colours at each paint, so a change of appearance only calls for an update.
 */
#include "ui/onboarding/DiscMark.h"

#include "ui/foundation/AccessibilityHidden.h"

#include <QPainter>

namespace quorvane {

DiscMark::DiscMark(int side, std::optional<ColorToken> disc, const ColorToken& foreground, QWidget* parent)
    : QWidget(parent)
    , m_disc(disc)
    , m_foreground(foreground)
{
    setFixedSize(side, side);
    hideFromAccessibility(this);
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
            qOverload<>(&QWidget::update));
}

DiscMark::DiscMark(int side, std::optional<ColorToken> disc, const QString& name, double markSide,
                   Symbols::Weight weight, const ColorToken& foreground, QWidget* parent)
    : DiscMark(side, disc, foreground, parent)
{
    m_symbol = name;
    m_markSide = markSide;
    m_weight = weight;
}

DiscMark::DiscMark(int side, std::optional<ColorToken> disc, const QString& text, const QFont& font,
                   const ColorToken& foreground, QWidget* parent)
    : DiscMark(side, disc, foreground, parent)
{
    m_text = text;
    m_font = font;
}

void DiscMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    if (m_disc) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_disc->color());
        painter.drawEllipse(bounds);
    }
    if (!m_symbol.isEmpty()) {
        // Half of the leftover space goes on each side: a 12 px mark in a 14 px square starts at
        // (1, 1).
        const QPointF corner((bounds.width() - m_markSide) / 2, (bounds.height() - m_markSide) / 2);
        Symbols::paint(painter, QRectF(corner, QSizeF(m_markSide, m_markSide)), m_symbol,
                       m_foreground.color(), m_weight);
    } else {
        painter.setFont(m_font);
        // Needed after a disc, which leaves the painter with no pen and would keep the text from
        // showing.
        painter.setPen(m_foreground.color());
        painter.drawText(bounds, Qt::AlignCenter, m_text);
    }
}

} // namespace quorvane
