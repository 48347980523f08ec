#include "ui/rosette/PetalIconView.h"

#include "ui/foundation/AccessibilityHidden.h"
#include "ui/foundation/Symbols.h"
#include "ui/foundation/Tokens.h"

#include <QFontInfo>
#include <QHash>
#include <QImage>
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
        const QRectF ink = emojiInk(*emoji);
        // An emoji keeps its own colours, highlighted or not; a font without colour glyphs draws it
        // in the primary text colour.
        painter.save();
        painter.setPen(Tokens::textPrimary.color());
        if (ink.isEmpty()) {
            painter.setFont(emojiFont(size));
            const double box = size * 2;
            painter.drawText(QRectF(centre.x() - box / 2, centre.y() - box / 2, box, box), Qt::AlignCenter,
                             *emoji);
        } else {
            // Scaled so that its drawing fills as much as a symbol's, and centred on its drawing rather
            // than on its line of text.
            const double scale = emojiInkShare * size / std::max(ink.width(), ink.height());
            painter.setFont(emojiFont(emojiMeasureSize * scale));
            const double box = emojiMeasureSize * 2 * scale;
            const QPointF origin = centre - ink.center() * scale;
            painter.drawText(QRectF(origin.x() - box / 2, origin.y() - box / 2, box, box), Qt::AlignCenter,
                             *emoji);
        }
        painter.restore();
        return;
    }
    Symbols::paint(painter, QRectF(centre.x() - size / 2, centre.y() - size / 2, size, size), symbol,
                   symbolColor);
}

QFont PetalIconView::emojiFont(double size)
{
    // The family the desktop's font configuration names for emoji first: the interface family and
    // its fallbacks may hold plain outline faces for some emoji. The generic name itself is resolved,
    // since in a list of families it would be passed over.
    static const QString emojiFamily = QFontInfo(QFont(QStringLiteral("emoji"))).family();
    QFont font = Tokens::font(size);
    font.setFamilies(QStringList{emojiFamily} + font.families());
    return font;
}

QRectF PetalIconView::emojiInk(const QString& emoji)
{
    // Drawn once at the measuring size, centred in a box twice that size, as `paint` draws it.
    static QHash<QString, QRectF> measured;
    const auto known = measured.constFind(emoji);
    if (known != measured.constEnd())
        return *known;
    const double box = emojiMeasureSize * 2;
    const int side = int(box);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(emojiFont(emojiMeasureSize));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, 0, box, box), Qt::AlignCenter, emoji);
    painter.end();
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) > 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    // Relative to the box's centre.
    const QRectF ink =
        right < 0 ? QRectF() : QRectF(left - box / 2, top - box / 2, right - left + 1, bottom - top + 1);
    measured.insert(emoji, ink);
    return ink;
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
