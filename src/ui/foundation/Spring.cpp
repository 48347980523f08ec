#include "ui/foundation/Spring.h"

#include "ui/foundation/CustomEasing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvane {

namespace {

constexpr double kTolerance = 0.001;

struct Terms
{
    double omega;     // natural angular frequency
    double zeta;      // damping ratio
    double decay;     // zeta × omega
    double frequency; // damped angular frequency (0 when critically damped)
};

Terms termsOf(const Spring& spring)
{
    const double duration = std::max(spring.duration, 1e-6);
    const double bounce = std::clamp(spring.bounce, 0.0, 0.999);
    const double omega = 2 * std::numbers::pi / duration;
    const double zeta = 1 - bounce;
    return {omega, zeta, zeta * omega, omega * std::sqrt(std::max(0.0, 1 - zeta * zeta))};
}

} // namespace

double Spring::position(double seconds) const
{
    if (seconds <= 0)
        return 0;
    const Terms s = termsOf(*this);
    const double envelope = std::exp(-s.decay * seconds);
    if (s.frequency <= 0)
        return 1 - envelope * (1 + s.omega * seconds);
    return 1 - envelope * (std::cos(s.frequency * seconds) +
                           s.decay / s.frequency * std::sin(s.frequency * seconds));
}

double Spring::velocity(double seconds) const
{
    if (seconds <= 0)
        return 0;
    const Terms s = termsOf(*this);
    const double envelope = std::exp(-s.decay * seconds);
    if (s.frequency <= 0)
        return s.omega * s.omega * seconds * envelope;
    return envelope * std::sin(s.frequency * seconds) * s.omega * s.omega / s.frequency;
}

double Spring::settlingTime() const
{
    const Terms s = termsOf(*this);
    double time = 0;
    if (s.frequency <= 0) {
        // (1 + ωt)·e^(−ωt) falls steadily: solve for the tolerance by Newton steps from ωt = 9.
        double x = 9;
        for (int i = 0; i < 20; ++i) {
            const double f = (1 + x) * std::exp(-x) - kTolerance;
            const double df = -x * std::exp(-x);
            x -= f / df;
        }
        time = x / s.omega;
    } else {
        // The distance to 1 stays under the envelope A·e^(−ζωt).
        const double amplitude = std::sqrt(1 + (s.decay / s.frequency) * (s.decay / s.frequency));
        time = std::log(amplitude / kTolerance) / s.decay;
    }
    return std::max(time, duration);
}

double Spring::valueForProgress(double progress) const
{
    if (progress <= 0)
        return 0;
    if (progress >= 1)
        return 1;
    const double total = settlingTime();
    // At the settling time the spring is within 0.001 of 1: a share of that gap growing with the
    // progress closes it, so the motion ends exactly at 1 without a jump.
    return position(progress * total) + progress * (1 - position(total));
}

QEasingCurve Spring::easingCurve() const
{
    return CustomEasing::curve(*this);
}

} // namespace quorvane
