#pragma once

#include "intelligence/usual/ConfidenceLevel.h"

#include <QHashFunctions>
#include <QList>
#include <optional>

namespace quorvane {

// The usual folder suggested for one file, with why, and every folder ranked for the user's choice.
struct UsualSuggestion
{
    // Declared in this order; the order is part of hashing.
    enum class Reason
    {
        photo,       // a type rule sent a photo to the folder that holds photos
        screenshot,  // a type rule sent a screenshot to the folder that holds screenshots
        examples,    // the engine decided, the folder's files weighing more than its description
        description, // the engine decided on the folder's description
    };

    int destination = 0;                  // index into the usual sorting's destinations
    std::optional<ConfidenceLevel> level; // none when a type rule decided
    Reason reason = Reason::description;
    QList<int> ranking; // every destination index once, the suggested one first

    friend bool operator==(const UsualSuggestion&, const UsualSuggestion&) = default;
};

inline size_t qHash(UsualSuggestion::Reason reason, size_t seed = 0)
{
    return ::qHash(static_cast<int>(reason), seed);
}

inline size_t qHash(const UsualSuggestion& suggestion, size_t seed = 0)
{
    return qHashMulti(seed, suggestion.destination, suggestion.level.has_value(),
                      suggestion.level.value_or(ConfidenceLevel::toCheck), suggestion.reason,
                      suggestion.ranking);
}

} // namespace quorvane
