#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace quorvane {

// Where the quick look window goes beside the window it previews for (the anchor): on its right
// with a gap when the bounds leave room there, else on its left, else centred on it; tops aligned
// in every case. Rectangles in screen coordinates, y growing downwards.
struct QuickLookPlacement
{
    static constexpr QSize windowSize{480, 360};
    static constexpr int gap = 12;

    // The window's top-left corner beside `anchor` within `bounds` (the anchor screen's available
    // area). Nothing is clamped: with room on neither side the window covers the anchor's middle.
    static QPoint origin(const QRect& anchor, const QRect& bounds);

    // The available area of the screen holding the anchor's centre; of the primary screen when no
    // screen holds it; the anchor itself when there is no screen at all.
    static QRect bounds(const QRect& anchor);
};

} // namespace quorvane
