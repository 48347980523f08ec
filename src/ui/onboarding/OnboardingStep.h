#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace quorvane {

// The pages of the first-run window, in their order; the comparison operators follow that order
// (`welcome` is the smallest, `ready` the largest), and so does the raw value.
enum class OnboardingStep : std::uint8_t
{
    welcome,      // welcome and promises
    finder,       // the file manager: whether it is known, and the context action
    rosace,       // the gesture: the rosette's shortcut and the ways to open it
    intelligence, // the embedding model and the understanding pack
    firstTidy,    // a first tidy of a folder the user chooses
    ready,        // the closing page with the shortcuts that remain
};

// Every step, in order (six).
QList<OnboardingStep> allOnboardingSteps();
// The page title, in the interface language.
QString title(OnboardingStep step);
// The step's 1-based position among all steps.
int number(OnboardingStep step);
int rawValue(OnboardingStep step);
// None for an integer that is no step's raw value.
std::optional<OnboardingStep> onboardingStep(int rawValue);

} // namespace quorvane
