#pragma once

namespace quorvane {

// A timing curve drawn as one cubic Bézier from (0, 0) to (1, 1) with the control points (x1, y1)
// and (x2, y2), as interface designers write them. The x of the control points is kept within 0…1
// so that the curve gives one value for each moment; y may leave 0…1 to overshoot.
struct CubicBezier
{
    double x1 = 0;
    double y1 = 0;
    double x2 = 1;
    double y2 = 1;

    // The value at `progress` (0…1 of the time): the curve's y where its x is `progress`. 0 at 0 and
    // exactly 1 at 1.
    double valueForProgress(double progress) const;

    friend bool operator==(const CubicBezier&, const CubicBezier&) = default;
};

} // namespace quorvane
