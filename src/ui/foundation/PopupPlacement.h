#pragma once

#include <QRect>

class QWidget;

namespace quorvane {

// Where a pop-up of a given size goes beside the control that opened it, kept inside the area of
// the screen that windows may use: on the preferred side when it fits there, else on the opposite
// side, else on whichever side has more room; then slid along that side until it is whole on the
// screen. A pop-up larger than the area is given the area's size (its content scrolls).
struct PopupPlacement
{
    enum class Side
    {
        trailing, // right of the anchor, centred on it vertically
        bottom    // below the anchor, its leading edge on the anchor's
    };

    static QRect place(QSize size, const QRect& anchor, Side side, int gap, const QRect& available);
    // The area for a pop-up opened from `anchor`: the available geometry of the screen it is on.
    static QRect availableArea(const QWidget* anchor);
};

} // namespace quorvane
