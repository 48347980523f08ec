/*
 * Draws a determinate bar from a fraction and an optional fixed width. The setters only store
 * values and ask for a layout or a repaint; the fraction is kept as given and limited when drawn.
 * paintEvent() places the track and hands it to the static paint(), which needs no widget and
 * takes its fill from filledRect().
 */
#include "ui/foundation/ProgressBar.h"

#include "ui/foundation/AccessibilityHidden.h"
#include "ui/foundation/Tokens.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace quorvane {

ProgressBar::ProgressBar(double fraction, std::optional<double> width, QWidget* parent)
    : QWidget(parent)
    , m_fraction(fraction)
    , m_width(width)
{
    setSizePolicy(m_width ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    hideFromAccessibility(this);
    // Colours are resolved at each paint, so a repaint is enough to follow a change of appearance.
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
            qOverload<>(&QWidget::update));
}

void ProgressBar::setFraction(double fraction)
{
    if (fraction == m_fraction)
        return;
    m_fraction = fraction;
    update();
}

void ProgressBar::setBarWidth(std::optional<double> width)
{
    if (width == m_width)
        return;
    m_width = width;
    setSizePolicy(m_width ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Going from one fixed width to another leaves the policy unchanged, so the layout must be
    // told of the new hint here.
    updateGeometry();
    update();
}

QSize ProgressBar::sizeHint() const
{
    // Rounded up so that a fractional width is not cut off: 40.5 asks for 41 px.
    return {m_width ? int(std::ceil(*m_width)) : 0, int(barHeight)};
}

QSize ProgressBar::minimumSizeHint() const
{
    return sizeHint();
}

QRectF ProgressBar::filledRect(const QRectF& track, double fraction)
{
    // NaN is caught first because std::clamp would pass it through.
    const double clamped = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    QRectF filled = track;
    filled.setWidth(track.width() * clamped);
    return filled;
}

void ProgressBar::paint(QPainter& painter, const QRectF& track, double fraction,
                        const platform::Appearance::Settings& settings)
{
    const auto capsule = [](const QRectF& rect) {
        QPainterPath path;
        // Half the shorter side, so a fill 2 px wide gets a radius of 1 rather than 3.
        const double radius = std::min(rect.height(), rect.width()) / 2;
        path.addRoundedRect(rect, radius, radius);
        return path;
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(capsule(track), Tokens::fillMuted.resolved(settings));
    const QRectF filled = filledRect(track, fraction);
    if (filled.width() > 0)
        painter.fillPath(capsule(filled), Tokens::accent.resolved(settings));
    painter.restore();
}

void ProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const double width = m_width ? *m_width : double(this->width());
    // Uses the exact width, not the rounded widget width, and centres the track when the widget is
    // taller.
    const QRectF track(0, (height() - barHeight) / 2, width, barHeight);
    paint(painter, track, m_fraction, platform::Appearance::current().settings());
}

} // namespace quorvane
