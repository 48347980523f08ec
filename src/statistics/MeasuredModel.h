#pragma once

#include <QString>
#include <array>

namespace quorvane {

// A model whose download ended. On the wire each value is its case name.
enum class MeasuredModel
{
    embedding,
    understand,
};

inline QString rawValue(MeasuredModel value)
{
    static constexpr std::array names{"embedding", "understand"};
    const auto index = static_cast<std::size_t>(value);
    return index < names.size() ? QString::fromLatin1(names[index]) : QString();
}

} // namespace quorvane
