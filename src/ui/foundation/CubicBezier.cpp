#include "ui/foundation/CubicBezier.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

// One coordinate of the curve at parameter t, with end points 0 and 1 and control values a and b,
// and its derivative.
double coordinate(double a, double b, double t)
{
    const double u = 1 - t;
    return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
}

double slope(double a, double b, double t)
{
    const double u = 1 - t;
    return 3 * u * u * a + 6 * u * t * (b - a) + 3 * t * t * (1 - b);
}

} // namespace

double CubicBezier::valueForProgress(double progress) const
{
    if (progress <= 0)
        return 0;
    if (progress >= 1)
        return 1;
    const double a = std::clamp(x1, 0.0, 1.0);
    const double b = std::clamp(x2, 0.0, 1.0);
    // x rises with t, so t is found by Newton steps, kept inside a bracket that bisection narrows
    // whenever a step would leave it (flat stretches where the slope vanishes).
    double lo = 0;
    double hi = 1;
    double t = progress;
    for (int i = 0; i < 64; ++i) {
        const double error = coordinate(a, b, t) - progress;
        if (std::abs(error) < 1e-12)
            break;
        (error < 0 ? lo : hi) = t;
        const double d = slope(a, b, t);
        const double next = d > 1e-9 ? t - error / d : lo - 1;
        t = next > lo && next < hi ? next : (lo + hi) / 2;
    }
    return coordinate(y1, y2, t);
}

} // namespace quorvane
