#pragma once

#include "ui/foundation/CubicBezier.h"
#include "ui/foundation/Spring.h"

#include <QEasingCurve>

namespace quorvane {

// Easing curves of type QEasingCurve::Custom that evaluate our own timing shapes. Qt's custom
// easing takes a bare function pointer, so each distinct shape is given one of a fixed number of
// functions on first use and keeps it: equal shapes give equal curves, different shapes different
// ones. Safe to call from any thread.
//
// The curves never use QEasingCurve::BezierSpline: Qt 6.4 writes past the end of its buffers when
// it evaluates one of those.
class CustomEasing
{
public:
    // How many shapes of each kind get their own function. Once they are all taken, a new shape
    // gets the function of the nearest one taken (and a warning): the motion stays close to the
    // one designed instead of failing.
    static constexpr int capacity = 32;

    static QEasingCurve curve(const Spring& spring);
    static QEasingCurve curve(const CubicBezier& bezier);
};

} // namespace quorvane
