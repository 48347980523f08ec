#pragma once

#include "platform/desktop/Appearance.h"

#include <QColor>
#include <QPainterPath>
#include <optional>
#include <vector>

class QPainter;

namespace quorvane {

// The background that floating panels and petals wear, in any shape (capsule, rounded rectangle,
// sector). The desktop has no glass material, so the surface is always the opaque fallback: the
// shape filled with the solid surface colour, the tint (when given) laid over it, and a 1 px edge
// in the strong border colour. A highlight replaces all of that with a plain fill of the highlight
// colour, without tint or edge.
struct GlassSurface
{
    std::optional<QColor> highlight;
    std::optional<QColor> tint;

    // What is drawn, bottom first.
    struct Layers
    {
        std::vector<QColor> fills;
        std::optional<QColor> edge; // 1 px, centred on the outline
        friend bool operator==(const Layers&, const Layers&) = default;
    };

    static constexpr double edgeWidth = 1;

    Layers layers(const platform::Appearance::Settings& settings) const;
    void paint(QPainter& painter, const QPainterPath& shape,
               const platform::Appearance::Settings& settings) const;
};

} // namespace quorvane
