#pragma once

#include "ui/foundation/Spring.h"

#include <QEasingCurve>

namespace quorvane::Tokens {

// The timing of every animation: durations and delays in seconds, distances in logical pixels,
// scales as factors of a view's size, bounces as spring bounces (0: no overshoot). There are two
// sets: the standard one and a reduced one for users who asked the desktop for less motion, in
// which every duration is 0.08 s, every distance 0, every scale 1 and every spring flat. Views do
// not test the setting themselves: they read `current()`.
struct Motion
{
    double delayTooltip = 0;         // wait before a hover explanation is shown
    double distancePetalHover = 0;   // outward shift of a hovered petal
    double distancePetalPress = 0;   // shift of a pressed petal
    double distanceToast = 0;        // travel of a toast when it enters or leaves
    double durationBase = 0;         // ordinary transitions
    double durationFast = 0;         // quick transitions (progress bar steps)
    double durationInstant = 0;      // immediate feedback (button press)
    double durationSlow = 0;         // slow transitions
    QEasingCurve easingGentle;       // soft deceleration
    QEasingCurve easingInOut;        // symmetric acceleration and deceleration
    QEasingCurve easingOut;          // deceleration of feedback
    QEasingCurve easingSnappy;       // brisk deceleration
    double scaleEnter = 1;           // starting scale of an appearing element
    double scalePress = 1;           // scale of a pressed button
    double springGentleBounce = 0;   // bounce of the gentle spring
    double springGentleDuration = 0; // duration of the gentle spring
    double springSnappyBounce = 0;   // bounce of the snappy spring
    double springSnappyDuration = 0; // duration of the snappy spring
    double staggerDemo = 0;          // delay between steps of the onboarding's rosette demonstration

    Spring springGentle() const { return {springGentleBounce, springGentleDuration}; }
    Spring springSnappy() const { return {springSnappyBounce, springSnappyDuration}; }

    // Both sets are built once, on first use, and may be read from any thread.
    static const Motion& standard();
    static const Motion& reduced();
    // The set in force: the reduced one when the appearance in use asks for reduced motion.
    static const Motion& current();

    // A cubic Bézier curve through (0, 0) and (1, 1) with the two given control points.
    static QEasingCurve bezier(double x1, double y1, double x2, double y2);
    // Seconds as whole milliseconds for Qt's animations.
    static int milliseconds(double seconds);

    friend bool operator==(const Motion&, const Motion&) = default;
};

} // namespace quorvane::Tokens
