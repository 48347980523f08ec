#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace quorvane {

// Where the command bar and the search window go. Screen coordinates in logical
// pixels, y down, as QScreen::availableGeometry gives them; every origin rounded to the nearest
// pixel.
namespace SearchPlacement {

// The command bar and the search window opened for typing: centred across the available area, the
// top edge a quarter of its height below its top, or higher where the window would reach past the
// area's bottom (never above the area's top).
QPoint quarterBelowTop(const QSize& size, const QRect& available);
// The search window opened on results: centred in the available area, its top never above it.
QPoint centredBelowTop(const QSize& size, const QRect& available);
} // namespace SearchPlacement

} // namespace quorvane
