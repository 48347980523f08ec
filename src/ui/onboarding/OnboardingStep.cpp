/*
 * Turns the steps of the first-run window into what callers work with: an ordered list, a
 * translated title, a position to display, and an integer that can be turned back into a step
 * after a range check.
 */
#include "ui/onboarding/OnboardingStep.h"

#include <QCoreApplication>

namespace quorvane {

QList<OnboardingStep> allOnboardingSteps()
{
    return {OnboardingStep::welcome,      OnboardingStep::finder,    OnboardingStep::rosace,
            OnboardingStep::intelligence, OnboardingStep::firstTidy, OnboardingStep::ready};
}

QString title(OnboardingStep step)
{
    switch (step) {
    case OnboardingStep::welcome:
        return QCoreApplication::translate("OnboardingStep", "Bienvenue");
    case OnboardingStep::finder:
        return QCoreApplication::translate("OnboardingStep", "Branche Quorvane au gestionnaire de fichiers");
    case OnboardingStep::rosace:
        return QCoreApplication::translate("OnboardingStep", "Ton geste");
    case OnboardingStep::intelligence:
        return QCoreApplication::translate("OnboardingStep", "Quorvane AI");
    case OnboardingStep::firstTidy:
        return QCoreApplication::translate("OnboardingStep", "Range un premier dossier");
    case OnboardingStep::ready:
        return QCoreApplication::translate("OnboardingStep", "C'est prêt.");
    }
    return {};
}

int number(OnboardingStep step)
{
    return rawValue(step) + 1;
}

int rawValue(OnboardingStep step)
{
    return int(step);
}

std::optional<OnboardingStep> onboardingStep(int rawValue)
{
    // The range is checked before the cast because the enum is stored in 8 bits: 256 would
    // otherwise wrap to 0 and pass for welcome. The upper bound relies on ready staying the last
    // value, so 5 is accepted and 6 gives none.
    if (rawValue < 0 || rawValue > int(OnboardingStep::ready))
        return std::nullopt;
    return OnboardingStep(rawValue);
}

} // namespace quorvane
