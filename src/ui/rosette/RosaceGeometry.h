#pragma once

#include <QList>
#include <QPointF>
#include <optional>
#include <utility>

// The rosette's geometry: one square canvas, its centre at (size / 2, size / 2), x to the right and
// y downwards. Angles are degrees from the +x direction; a point at angle a and radius r lies at
// (centre.x + r cos a, centre.y + r sin a), so angles grow clockwise on screen and -90 is straight
// up. Main petal i of n is centred on i * 360 / n - 90 (petal 0 at the top, the others clockwise),
// spans 360 / n - 5 degrees and lies between innerRadius and outerRadius. The sub-ring of a group
// petal lies between subRingInnerRadius and subRingOuterRadius, 25-degree sectors on a 30-degree
// pitch centred on the parent petal.
//
// The radii beyond the main ring follow from the standard motion set's petal hover distance (never
// the reduced set: the geometry does not change when the desktop asks for less motion).
// Everything here is pure and allocation-free apart from subSectorAngles' list.
namespace quorvane::RosaceGeometry {

// Inner edge of the main petals (the centre hole).
inline constexpr double innerRadius = 68;
// Outer edge of the main petals.
inline constexpr double outerRadius = 168;

// outerRadius + 2 * hover distance: outer limit of the main ring's hit test (184).
double hoverRadius();
// outerRadius + hover distance + 8: inner edge of the sub-petals (184).
double subRingInnerRadius();
// subRingInnerRadius + 64: outer edge of the sub-petals (248).
double subRingOuterRadius();
// (subRingOuterRadius + 2 * hover distance) * 2: side of the square canvas (528).
double size();
// (size / 2, size / 2).
QPointF centre();

// Index of the main petal whose cell holds the point: each petal owns the 360 / count degrees
// centred on its centre angle, gaps included, over distances innerRadius to hoverRadius (both
// included). None for a count below 1 or a point outside that band.
std::optional<int> petalIndex(const QPointF& point, int count);

// Index of the sub-petal whose 30-degree cell holds the point, for a sub-ring of `count` petals
// around main petal `parent` of `parentCount`. Distances subRingInnerRadius to subRingOuterRadius + 8
// (both included). None past either end of the sub-ring, outside the band, or for counts below 1.
std::optional<int> subPetalIndex(const QPointF& point, int parent, int parentCount, int count);

// The (start, end) angles of each sub-petal, in ring order: 25 degrees wide, 30 apart, the whole
// ring centred on the parent petal's centre angle. Empty for a count of 0 or below.
QList<std::pair<double, double>> subSectorAngles(int parent, int parentCount, int count);

// Centre angle of main petal `index` of `count`.
double petalCentreAngle(int index, int count);
// (start, end) angles of main petal `index` of `count`.
std::pair<double, double> petalAngles(int index, int count);

// The point at `angle` degrees and `radius` from the canvas centre.
QPointF pointAt(double angle, double radius);

} // namespace quorvane::RosaceGeometry
