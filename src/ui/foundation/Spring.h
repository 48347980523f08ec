#pragma once

#include <QEasingCurve>

namespace quorvane {

// A damped spring that carries a value from 0 to 1, described as the interface designs springs: a
// perceptual duration (the period of the undamped spring) and a bounce (0: no overshoot, up to 1:
// no damping). Qt animations take it as an easing curve over `settlingTime()`.
struct Spring
{
    double bounce = 0;
    double duration = 0.5; // seconds

    // Where the spring is after `seconds`, starting at rest at 0 and heading for 1.
    double position(double seconds) const;
    // Its speed in units per second at that moment.
    double velocity(double seconds) const;
    // When the spring stays within 0.001 of its target from then on (at least `duration`).
    double settlingTime() const;
    // The motion over progress 0…1 of `settlingTime()`: it may overshoot 1 when the spring bounces,
    // and ends exactly at 1.
    double valueForProgress(double progress) const;
    // The same as an easing curve for Qt's animations.
    QEasingCurve easingCurve() const;

    friend bool operator==(const Spring&, const Spring&) = default;
};

} // namespace quorvane
