/*
 * Animates a ring of spokes by moving a single index, m_lead. A looping animation, run between the
 * show and hide events, supplies the index, and a repaint is asked for only when it changes.
 * paintEvent() derives the opacity of each spoke from its distance behind the lead.
 */
#include "ui/foundation/Spinner.h"

#include "ui/foundation/AccessibilityHidden.h"
#include "ui/foundation/Tokens.h"

#include <QPainter>
#include <QVariantAnimation>
#include <cmath>
#include <numbers>

namespace quorvane {

Spinner::Spinner(int side, QWidget* parent)
    : QWidget(parent)
    , m_turn(new QVariantAnimation(this))
{
    setFixedSize(side, side);
    hideFromAccessibility(this);
    m_turn->setStartValue(0);
    // Eight steps in 800 ms move the lead every 100 ms. The end value 8 wraps to 0, the same spoke
    // as the start, so the loop has no visible seam.
    m_turn->setEndValue(spokes);
    m_turn->setDuration(800);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (value.toInt() % spokes != m_lead) {
            m_lead = value.toInt() % spokes;
            update();
        }
    });
}

void Spinner::showEvent(QShowEvent*)
{
    m_turn->start();
}

void Spinner::hideEvent(QHideEvent*)
{
    // Keeps the endless animation from ticking while nothing is visible.
    m_turn->stop();
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn for 16 px and scaled to the side.
    const double scale = width() / 16.0;
    painter.scale(scale, scale);
    const QColor colour = Tokens::textSecondary.color();
    const QPointF centre(8, 8);
    for (int i = 0; i < spokes; ++i) {
        // The lead spoke is opaque; those behind it fade out.
        const int behind = (m_lead - i + spokes) % spokes;
        QColor spoke = colour;
        // With the lead at 2, spoke 0 is 2 behind and spoke 3 is 7 behind, the furthest, at an
        // opacity of 0.25.
        spoke.setAlphaF(float(1.0 - 0.75 * behind / (spokes - 1)));
        QPen pen(spoke, 1.8);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // The quarter turn back puts spoke 0 at the top; as y grows downwards, higher indices run
        // clockwise.
        const double angle = 2 * std::numbers::pi * i / spokes - std::numbers::pi / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        // The round cap adds 0.9, so a spoke ends 7.9 from the centre, just within the 8
        // available.
        painter.drawLine(centre + direction * 3.5, centre + direction * 7);
    }
}

} // namespace quorvane
