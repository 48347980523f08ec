#include "ui/foundation/Motion.h"

#include "platform/desktop/Appearance.h"
#include "ui/foundation/CustomEasing.h"

#include <cmath>

namespace quorvane::Tokens {

QEasingCurve Motion::bezier(double x1, double y1, double x2, double y2)
{
    return CustomEasing::curve(CubicBezier{x1, y1, x2, y2});
}

int Motion::milliseconds(double seconds)
{
    return int(std::lround(seconds * 1000));
}

const Motion& Motion::standard()
{
    static const Motion set{
        .delayTooltip = 0.5,
        .distancePetalHover = 8,
        .distancePetalPress = 4,
        .distanceToast = 8,
        .durationBase = 0.2,
        .durationFast = 0.12,
        .durationInstant = 0.08,
        .durationSlow = 0.28,
        .easingGentle = bezier(0.23, 1, 0.32, 1),
        .easingInOut = bezier(0.77, 0, 0.175, 1),
        .easingOut = bezier(0.23, 1, 0.32, 1),
        .easingSnappy = bezier(0.23, 1, 0.32, 1),
        .scaleEnter = 0.96,
        .scalePress = 0.97,
        .springGentleBounce = 0.2,
        .springGentleDuration = 0.4,
        .springSnappyBounce = 0,
        .springSnappyDuration = 0.3,
        .staggerDemo = 0.03,
    };
    return set;
}

const Motion& Motion::reduced()
{
    static const Motion set{
        .delayTooltip = 0.5,
        .distancePetalHover = 0,
        .distancePetalPress = 0,
        .distanceToast = 0,
        .durationBase = 0.08,
        .durationFast = 0.08,
        .durationInstant = 0.08,
        .durationSlow = 0.08,
        .easingGentle = bezier(0, 0, 0.58, 1),
        .easingInOut = bezier(0.77, 0, 0.175, 1),
        .easingOut = bezier(0.23, 1, 0.32, 1),
        .easingSnappy = bezier(0, 0, 0.58, 1),
        .scaleEnter = 1,
        .scalePress = 1,
        .springGentleBounce = 0,
        .springGentleDuration = 0.08,
        .springSnappyBounce = 0,
        .springSnappyDuration = 0.08,
        .staggerDemo = 0,
    };
    return set;
}

const Motion& Motion::current()
{
    return platform::Appearance::current().settings().reduceMotion ? reduced() : standard();
}

} // namespace quorvane::Tokens
