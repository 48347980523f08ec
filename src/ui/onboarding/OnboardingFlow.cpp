/*
 * Moves between pages by the numeric order of the steps, stopping at both ends.
 */
#include "ui/onboarding/OnboardingFlow.h"

#include <algorithm>

namespace quorvane {

void OnboardingFlow::advance()
{
    if (current == OnboardingStep::ready)
        return;
    current = OnboardingStep(rawValue(current) + 1);
    // After back(), advancing must not lower it: from page 2 to 3 with 5 reached, it stays at 5.
    furthest = std::max(furthest, current);
}

void OnboardingFlow::back()
{
    if (current == OnboardingStep::welcome)
        return;
    current = OnboardingStep(rawValue(current) - 1);
}

void OnboardingFlow::go(OnboardingStep step)
{
    if (canGo(step))
        current = step;
}

} // namespace quorvane
