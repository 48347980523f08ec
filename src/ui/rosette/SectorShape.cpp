#include "ui/rosette/SectorShape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvane {

namespace {

constexpr double radiansPerDegree = std::numbers::pi / 180;

// An arcsine that stays defined for radii the shape is not meant for.
double arcsinDegrees(double ratio)
{
    return std::asin(std::clamp(ratio, -1.0, 1.0)) / radiansPerDegree;
}

} // namespace

int SectorShape::segmentCount(double first, double last)
{
    return std::max(4, int(std::floor(std::abs(last - first) / 1.5)));
}

QPainterPath SectorShape::path(const QRectF& rect) const
{
    const QPointF c = rect.center();
    const double r = cornerRadius;
    const double alphaOuter = arcsinDegrees(r / (outer - r));
    const double alphaInner = arcsinDegrees(r / (inner + r));

    const auto along = [&c](double angle, double distance) {
        const double a = angle * radiansPerDegree;
        return QPointF(c.x() + distance * std::cos(a), c.y() + distance * std::sin(a));
    };

    QPainterPath outline;
    bool started = false;
    // Points on the circle of `radius` around `centre`, from `first` to `last` degrees, both ends
    // included (junction points repeat).
    const auto polyline = [&](const QPointF& centre, double radius, double first, double last) {
        const int n = segmentCount(first, last);
        for (int j = 0; j <= n; ++j) {
            const double a = (first + (last - first) * j / n) * radiansPerDegree;
            const QPointF p(centre.x() + radius * std::cos(a), centre.y() + radius * std::sin(a));
            if (!started) {
                outline.moveTo(p);
                started = true;
            } else {
                outline.lineTo(p);
            }
        }
    };

    // Outer corner at the start edge, outer arc, outer corner at the end edge.
    polyline(along(start + alphaOuter, outer - r), r, start - 90, start + alphaOuter);
    polyline(c, outer, start + alphaOuter, end - alphaOuter);
    polyline(along(end - alphaOuter, outer - r), r, end - alphaOuter, end + 90);
    // Down the end edge to the inner corner there, the inner arc back, the inner corner at the start.
    polyline(along(end - alphaInner, inner + r), r, end + 90, end - alphaInner + 180);
    polyline(c, inner, end - alphaInner, start + alphaInner);
    polyline(along(start + alphaInner, inner + r), r, start + alphaInner + 180, start + 270);
    outline.closeSubpath();
    return outline;
}

} // namespace quorvane
