/*
 * Paints three rounded bars from one of two fixed tables of proportions. paintEvent hands the
 * widget's width to the static paint, which works just as well on a painter that belongs to
 * someone else; barRect turns each table entry into pixels. Colours are resolved while painting,
 * so a change of appearance needs no more than a repaint.
 */
#include "ui/onboarding/AppSymbol.h"

#include "ui/foundation/Tokens.h"

#include <QPainter>

namespace quorvane {

AppSymbol::AppSymbol(bool small, QWidget* parent)
    : QWidget(parent)
    , m_small(small)
{
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
            qOverload<>(&QWidget::update));
}

const std::array<AppSymbol::Bar, 3>& AppSymbol::regularBars()
{
    // The order is the paint order: the last bar starts at 0.31 and covers the lower part of the
    // second, which spans 0.21 to 0.61.
    static const std::array<Bar, 3> bars{{
        {0.08, 0.05, 0.30, 0.12, 0.06, Tokens::artShape},
        {0.08, 0.21, 0.84, 0.40, 0.06, Tokens::artShape},
        {0.08, 0.31, 0.84, 0.44, 0.06, Tokens::artShapeHighlight},
    }};
    return bars;
}

const std::array<AppSymbol::Bar, 3>& AppSymbol::smallBars()
{
    // At 16 px wide, one 32nd is half a pixel: the first bar starts at x 1, y 2.5 and measures 5
    // by 2.
    static const std::array<Bar, 3> bars{{
        {2 / 32.0, 5 / 32.0, 10 / 32.0, 4 / 32.0, 2 / 32.0, Tokens::artShape},
        {2 / 32.0, 11 / 32.0, 28 / 32.0, 10 / 32.0, 2 / 32.0, Tokens::artShape},
        {2 / 32.0, 15 / 32.0, 28 / 32.0, 13 / 32.0, 2 / 32.0, Tokens::artShapeHighlight},
    }};
    return bars;
}

QRectF AppSymbol::barRect(const Bar& bar, double width)
{
    return QRectF(width * bar.x, width * bar.y, width * bar.width, width * bar.height);
}

void AppSymbol::paint(QPainter& painter, bool small, double width)
{
    if (width <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const Bar& bar : small ? smallBars() : regularBars()) {
        painter.setBrush(bar.color.color());
        const double radius = width * bar.radius;
        painter.drawRoundedRect(barRect(bar, width), radius, radius);
    }
    painter.restore();
}

void AppSymbol::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, m_small, width());
}

} // namespace quorvane
