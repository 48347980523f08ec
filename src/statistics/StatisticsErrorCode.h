#pragma once

#include <QString>
#include <array>

namespace quorvane {

// Why a run or an undo failed. On the wire each value is its case name.
enum class StatisticsErrorCode
{
    runInterrupted,
    selectionChanged,
    runRefused,
    undoFailed,
};

inline QString rawValue(StatisticsErrorCode value)
{
    static constexpr std::array names{"runInterrupted", "selectionChanged", "runRefused", "undoFailed"};
    const auto index = static_cast<std::size_t>(value);
    return index < names.size() ? QString::fromLatin1(names[index]) : QString();
}

} // namespace quorvane
