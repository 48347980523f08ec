#pragma once

#include "ui/onboarding/OnboardingStep.h"

namespace quorvane {

// The page on screen and the furthest page reached, with the only rules by which the first-run
// window moves between pages. From the start value the operations keep `current` <= `furthest`.
struct OnboardingFlow
{
    OnboardingStep current = OnboardingStep::welcome;
    OnboardingStep furthest = OnboardingStep::welcome;

    bool isFirst() const { return current == OnboardingStep::welcome; }
    // Whether the step was reached already.
    bool canGo(OnboardingStep step) const { return step <= furthest; }
    // The next page (nothing on the last one); `furthest` follows when it is passed.
    void advance();
    // The previous page (nothing on the first one); `furthest` stays.
    void back();
    // A page already reached; nothing for a later one. `furthest` stays.
    void go(OnboardingStep step);

    friend bool operator==(const OnboardingFlow&, const OnboardingFlow&) = default;
};

} // namespace quorvane
