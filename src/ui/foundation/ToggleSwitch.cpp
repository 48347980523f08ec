/*
 * Draws the switch afresh from its checked and enabled state, reading the token colours at each
 * paint, so the repaint connected in the constructor is all a change of appearance needs.
 */
#include "ui/foundation/ToggleSwitch.h"

#include "platform/desktop/Appearance.h"
#include "ui/foundation/FocusRing.h"
#include "ui/foundation/Tokens.h"

#include <QPainter>

namespace quorvane {

ToggleSwitch::ToggleSwitch(const QString& accessibleName, QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setAccessibleName(accessibleName);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
            qOverload<>(&QWidget::update));
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.4);
    // Inset by half a pixel on each side: 32 by 18 leaves a track of 31 by 17.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? Tokens::accent.color() : Tokens::fillMuted.color());
    painter.drawRoundedRect(track, radius, radius);
    // With a track 17 high the knob is 13 wide; it starts at x = 2.5 when off and 16.5 when on, 2
    // pixels from either end.
    const double knob = track.height() - 4;
    const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.setPen(QPen(Tokens::shadowSoft.color(), 0.5));
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    FocusRing::paint(painter, this, QRectF(rect()), radius);
}

} // namespace quorvane
