#include "ui/foundation/CapsuleButtonStyle.h"

#include "ui/foundation/Tokens.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace quorvane {

namespace {

QColor mix(const QColor& from, const QColor& to, double amount)
{
    const double t = std::clamp(amount, 0.0, 1.0);
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

QPainterPath capsule(const QRectF& rect)
{
    QPainterPath path;
    const double radius = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

QColor CapsuleButtonStyle::foreground(const platform::Appearance::Settings& settings) const
{
    switch (kind) {
    case Kind::primary:
        return Tokens::textOnAccent.resolved(settings);
    case Kind::secondary:
        return Tokens::textPrimary.resolved(settings);
    case Kind::discreet:
        return Tokens::textAccent.resolved(settings);
    }
    return Tokens::textPrimary.resolved(settings);
}

QColor CapsuleButtonStyle::fill(double pressed, const platform::Appearance::Settings& settings) const
{
    switch (kind) {
    case Kind::primary:
        return mix(Tokens::accent.resolved(settings), Tokens::accentPressed.resolved(settings), pressed);
    case Kind::secondary:
        return Tokens::surfaceRaised.resolved(settings);
    case Kind::discreet:
        return Qt::transparent;
    }
    return Qt::transparent;
}

std::optional<QColor> CapsuleButtonStyle::border(const platform::Appearance::Settings& settings) const
{
    if (kind != Kind::secondary)
        return std::nullopt;
    return Tokens::border.resolved(settings);
}

double CapsuleButtonStyle::scale(double pressed, const Tokens::Motion& motion)
{
    return 1 + (motion.scalePress - 1) * std::clamp(pressed, 0.0, 1.0);
}

QSizeF CapsuleButtonStyle::size(const QSizeF& label, std::optional<double> offeredWidth) const
{
    double width = label.width() + 2 * horizontalPadding;
    if (fillsWidth && offeredWidth)
        width = std::max(width, *offeredWidth);
    return QSizeF(width, std::max(minimumHeight, label.height()));
}

void CapsuleButtonStyle::paintBackground(QPainter& painter, const QRectF& rect, double pressed,
                                         const platform::Appearance::Settings& settings) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor background = fill(pressed, settings);
    if (background.alpha() > 0)
        painter.fillPath(capsule(rect), background);
    if (const auto edge = border(settings)) {
        // Inside the edge: the stroke is inset by half its width.
        QPen pen(*edge, 1);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(capsule(rect.adjusted(0.5, 0.5, -0.5, -0.5)));
    }
    painter.restore();
}

} // namespace quorvane
