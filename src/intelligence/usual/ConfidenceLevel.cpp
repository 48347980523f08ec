#include "intelligence/usual/ConfidenceLevel.h"

namespace quorvane {

ConfidenceLevel confidenceLevel(double probability)
{
    // Written so that a probability that is not a number fails both tests.
    if (probability >= 0.86)
        return ConfidenceLevel::sure;
    if (probability >= 0.6)
        return ConfidenceLevel::likely;
    return ConfidenceLevel::toCheck;
}

bool isConfident(ConfidenceLevel level)
{
    return level != ConfidenceLevel::toCheck;
}

} // namespace quorvane
