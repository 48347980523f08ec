#pragma once

#include <QRect>
#include <QSize>
#include <optional>

namespace quorvane {

// Where a floating panel goes when its content changes size. Screen coordinates in logical pixels,
// y down, as QScreen::availableGeometry gives them.
namespace PanelGeometry {

// The frame of a panel fitted to content of `size`: its top edge and x stay; on a screen whose
// available area is `available`, a bottom that would fall below the area moves up to it, and then a
// top above the area moves down to it; content taller than the area gets the area's height, never
// more, so that the panel never reaches past the area. Without a screen nothing is clamped; x never
// is.
QRect fittedToContent(const QRect& frame, const QSize& size, const std::optional<QRect>& available);

// The frame of a panel given a new width: centred on the same point, with the same bottom edge and
// height.
QRect refittedWidth(const QRect& frame, int width);

// The origin of a panel of `size` centred in the available area, each coordinate rounded to the
// nearest pixel.
QPoint centred(const QSize& size, const QRect& available);

} // namespace PanelGeometry

} // namespace quorvane
