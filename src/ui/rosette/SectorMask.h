#pragma once

#include <QPainterPath>
#include <QRegion>

namespace quorvane {

// The region a sector-shaped button takes on the rosette canvas: the outline grown by a couple of
// pixels (2.5 on each side) so that its antialiased edge is not clipped. The petals' gaps are wider than
// that, so the regions of neighbouring petals never overlap and a pointer in a gap reaches the rosette
// itself.
QRegion sectorMask(const QPainterPath& outline);

} // namespace quorvane
