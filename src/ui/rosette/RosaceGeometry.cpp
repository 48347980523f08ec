/*
 * Computes the rosette's layout and hit tests in one canvas coordinate system. The radii come from
 * a static record built on first use, whose size fixes the centre that points are measured from.
 * Each hit test rejects a point by distance first, then divides its angle into cells. The
 * sub-ring's sectors and its hit test start from the same base angle, so they line up.
 */
#include "ui/rosette/RosaceGeometry.h"

#include "ui/foundation/Motion.h"

#include <cmath>
#include <numbers>

namespace quorvane::RosaceGeometry {

namespace {

struct Derived
{
    double hoverRadius;
    double subRingInnerRadius;
    double subRingOuterRadius;
    double size;
};

// Computed once, from the standard set whatever the desktop's motion setting.
const Derived& derived()
{
    static const Derived values = [] {
        const double hover = Tokens::Motion::standard().distancePetalHover;
        Derived d{};
        d.hoverRadius = outerRadius + 2 * hover;
        d.subRingInnerRadius = outerRadius + hover + 8;
        d.subRingOuterRadius = d.subRingInnerRadius + 64;
        d.size = (d.subRingOuterRadius + 2 * hover) * 2;
        return d;
    }();
    return values;
}

// Degrees from radians as the hit tests are specified: times 180, then divided by pi.
double degrees(double radians)
{
    return radians * 180 / std::numbers::pi;
}

// The sub-ring, count * 30 degrees wide, centred on the parent petal's centre angle.
double subRingBase(int parent, int parentCount, int count)
{
    // Half of count * 30 is count * 15: three choices around petal 0 start at -90 - 45 = -135.
    return petalCentreAngle(parent, parentCount) - count * 15.0;
}

} // namespace

double hoverRadius()
{
    return derived().hoverRadius;
}

double subRingInnerRadius()
{
    return derived().subRingInnerRadius;
}

double subRingOuterRadius()
{
    return derived().subRingOuterRadius;
}

double size()
{
    return derived().size;
}

QPointF centre()
{
    const double half = size() / 2;
    return {half, half};
}

double petalCentreAngle(int index, int count)
{
    return index * 360.0 / count - 90;
}

std::pair<double, double> petalAngles(int index, int count)
{
    const double c = petalCentreAngle(index, count);
    // The 5 degrees taken off are the gap between neighbours: petal 1 of 6 is centred on -30 and
    // spans -57.5 to -2.5.
    const double half = (360.0 / count - 5) / 2;
    return {c - half, c + half};
}

QPointF pointAt(double angle, double radius)
{
    const double a = angle * std::numbers::pi / 180;
    const QPointF c = centre();
    return {c.x() + radius * std::cos(a), c.y() + radius * std::sin(a)};
}

std::optional<int> petalIndex(const QPointF& point, int count)
{
    if (count < 1)
        return std::nullopt;
    const double half = size() / 2;
    const double dx = point.x() - half;
    const double dy = point.y() - half;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d < innerRadius || d > hoverRadius())
        return std::nullopt;
    // 0 straight up, growing clockwise.
    const double a = degrees(std::atan2(dy, dx)) + 90;
    // std::round rounds halves away from zero.
    const long k = std::lround(a / (360.0 / count));
    // The angle runs from -90 to 270, so k can be negative on the upper left: with 4 petals, -60
    // gives -1, which wraps to 3.
    return int((k % count + count) % count);
}

std::optional<int> subPetalIndex(const QPointF& point, int parent, int parentCount, int count)
{
    if (parentCount < 1 || count < 1)
        return std::nullopt;
    const double half = size() / 2;
    const double dx = point.x() - half;
    const double dy = point.y() - half;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d < subRingInnerRadius() || d > subRingOuterRadius() + 8)
        return std::nullopt;
    const double base = subRingBase(parent, parentCount, count);
    double r = std::fmod(degrees(std::atan2(dy, dx)) - base, 360.0);
    // fmod keeps the sign of its dividend, so a second pass removes negatives. Base -135 and a
    // point at -170 give -35, then 325, which is cell 10 and past a ring of three.
    r = std::fmod(r + 360, 360.0);
    const int k = int(r / 30);
    if (k < count)
        return k;
    return std::nullopt;
}

QList<std::pair<double, double>> subSectorAngles(int parent, int parentCount, int count)
{
    QList<std::pair<double, double>> sectors;
    if (count <= 0 || parentCount < 1)
        return sectors;
    sectors.reserve(count);
    const double base = subRingBase(parent, parentCount, count);
    for (int k = 0; k < count; ++k) {
        // Leaves 2.5 degrees free on either side of the cell: from base -135 the first sector is
        // -132.5 to -107.5. subPetalIndex counts those margins as part of the cell.
        const double start = base + 30.0 * k + 2.5;
        sectors.append({start, start + 25});
    }
    return sectors;
}

} // namespace quorvane::RosaceGeometry
