#pragma once

#include <QString>
#include <array>

namespace quorvane {

// A step of the onboarding that was seen. On the wire each value is its case name.
enum class MeasuredOnboardingStep
{
    welcome,
    rosace,
    access,
    finderExtension,
    intelligence,
    understanding,
    firstTidy,
    ready,
};

inline QString rawValue(MeasuredOnboardingStep value)
{
    static constexpr std::array names{"welcome",      "rosace",        "access",    "finderExtension",
                                      "intelligence", "understanding", "firstTidy", "ready"};
    const auto index = static_cast<std::size_t>(value);
    return index < names.size() ? QString::fromLatin1(names[index]) : QString();
}

} // namespace quorvane
