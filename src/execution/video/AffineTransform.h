#pragma once

#include <QSizeF>

namespace quorvane {

// A 2-D affine transform in the form video containers store it (x' = a·x + c·y + tx,
// y' = b·x + d·y + ty, y pointing down): how a video track's frames are turned for display.
struct AffineTransform
{
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double tx = 0;
    double ty = 0;

    // The size transformed without the translation, (a·w + c·h, b·w + d·h), as absolute lengths.
    QSizeF appliedTo(const QSizeF& size) const;
    // The nearest quarter-turn (with or without a mirror image): a, b, c and d each -1, 0 or 1.
    AffineTransform nearestQuarterTurn() const;

    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

} // namespace quorvane
