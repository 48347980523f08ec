#pragma once

#include <QPainterPath>
#include <QRectF>

namespace quorvane {

// The outline of one petal or sub-petal: an annular sector between two angles (degrees, clockwise
// on screen, 0 along +x) and two radii, its four corners rounded with a radius of 12. The radii are
// absolute: only the centre of the rectangle the shape is drawn in is used. Meant for inner >= 0 and
// outer >= 24; other radii draw something without failing.
struct SectorShape
{
    double start = 0; // first radial edge
    double end = 0;   // second radial edge, end > start
    double inner = 0;
    double outer = 0;

    static constexpr double cornerRadius = 12;

    // The closed outline, traced from the start edge at the outer corner, clockwise along the outer
    // arc, down the end edge, back along the inner arc and up the start edge. Arcs and corners are
    // polylines with a point about every 1.5 degrees.
    QPainterPath path(const QRectF& rect) const;

    // The number of straight segments of a polyline sweeping from `first` to `last` degrees:
    // max(4, floor(|last - first| / 1.5)).
    static int segmentCount(double first, double last);

    friend bool operator==(const SectorShape&, const SectorShape&) = default;
};

} // namespace quorvane
