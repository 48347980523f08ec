/*
 * Works out a surface's fills and optional edge from the settings, then paints them over one
 * shape, fills first.
 */
#include "ui/foundation/GlassSurface.h"

#include "ui/foundation/Tokens.h"

#include <QPainter>

namespace quorvane {

GlassSurface::Layers GlassSurface::layers(const platform::Appearance::Settings& settings) const
{
    // A highlight replaces everything else: no solid base, tint or edge.
    if (highlight)
        return {{*highlight}, std::nullopt};
    // Without glass, every appearance takes the opaque fallback.
    Layers result;
    result.fills.push_back(Tokens::surfaceSolid.resolved(settings));
    // Order matters: the tint is painted over the solid base.
    if (tint)
        result.fills.push_back(*tint);
    result.edge = Tokens::borderStrong.resolved(settings);
    return result;
}

void GlassSurface::paint(QPainter& painter, const QPainterPath& shape,
                         const platform::Appearance::Settings& settings) const
{
    const Layers drawn = layers(settings);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const QColor& fill : drawn.fills)
        painter.fillPath(shape, fill);
    if (drawn.edge) {
        // The stroke is centred on the outline, so half of its width falls outside the shape.
        painter.setPen(QPen(*drawn.edge, edgeWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }
    painter.restore();
}

} // namespace quorvane
