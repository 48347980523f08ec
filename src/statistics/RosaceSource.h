#pragma once

#include <QString>
#include <array>

namespace quorvane {

// Where the rosette was opened from. On the wire each value is its case name.
enum class RosaceSource
{
    shortcut,
    finder,
    folder,
    onboarding,
};

inline QString rawValue(RosaceSource value)
{
    static constexpr std::array names{"shortcut", "finder", "folder", "onboarding"};
    const auto index = static_cast<std::size_t>(value);
    return index < names.size() ? QString::fromLatin1(names[index]) : QString();
}

} // namespace quorvane
