#pragma once

#include <QColor>
#include <QPointF>

class QPainter;
class QPainterPath;

namespace quorvane {

// A soft drop shadow cast by a shape: the shape filled with the colour, blurred by `radius` (the
// spread of the blur, about twice its standard deviation) and moved by `offset`. Drawn under the
// shape by the views that wear it (the rosette's centre and capsule, onboarding pieces).
struct Shadow
{
    QColor color;
    double radius = 3;
    QPointF offset{0, 2};

    // How far the shadow can reach beyond the shape on each side.
    double reach() const;
    void paint(QPainter& painter, const QPainterPath& shape) const;

    friend bool operator==(const Shadow&, const Shadow&) = default;
};

} // namespace quorvane
