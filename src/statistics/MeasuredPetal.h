#pragma once

#include <QString>
#include <array>

namespace quorvane {

// The petal a user chose, custom actions counted together. On the wire each value is its case name.
enum class MeasuredPetal
{
    byType,
    byDate,
    toSort,
    bySubject,
    usual,
    duplicates,
    cleanUp,
    rename,
    extensions,
    custom,
};

inline QString rawValue(MeasuredPetal value)
{
    static constexpr std::array names{"byType",     "byDate",  "toSort", "bySubject",  "usual",
                                      "duplicates", "cleanUp", "rename", "extensions", "custom"};
    const auto index = static_cast<std::size_t>(value);
    return index < names.size() ? QString::fromLatin1(names[index]) : QString();
}

} // namespace quorvane
