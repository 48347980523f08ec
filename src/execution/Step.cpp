/*
 * Turns a step's kind and state into the texts the journal stores and back, both ways through the
 * same two tables.
 */
#include "execution/Step.h"

#include <array>

namespace quorvane {

namespace {
// Indexed by enumerator value, so the order must follow Step::Kind: convert is 3 and reads
// kindNames[3].
constexpr std::array<const char*, 4> kindNames{"move", "trash", "createDirectory", "convert"};
constexpr std::array<const char*, 5> stateNames{"started", "done", "failed", "undone", "conflict"};
} // namespace

QString Step::name(Kind kind)
{
    return QLatin1String(kindNames[static_cast<size_t>(kind)]);
}

QString Step::name(State state)
{
    return QLatin1String(stateNames[static_cast<size_t>(state)]);
}

std::optional<Step::Kind> Step::kindNamed(const QString& text)
{
    for (size_t i = 0; i < kindNames.size(); ++i) {
        if (text == QLatin1String(kindNames[i]))
            return static_cast<Kind>(i);
    }
    // The match is exact and case-sensitive: "Move" or an empty text gives none.
    return std::nullopt;
}

std::optional<Step::State> Step::stateNamed(const QString& text)
{
    for (size_t i = 0; i < stateNames.size(); ++i) {
        if (text == QLatin1String(stateNames[i]))
            return static_cast<State>(i);
    }
    return std::nullopt;
}

} // namespace quorvane
