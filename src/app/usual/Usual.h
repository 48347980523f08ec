#pragma once

#include "core/Path.h"
#include "intelligence/usual/UsualSorting.h"
#include "intelligence/usual/UsualSuggestion.h"

#include <QHash>

namespace quorvane {

// The usual folders' state for the current selection: the engine and its destinations, one
// suggestion per file it could place, and the folders the user chose by hand in the preview (by
// destination index; empty after an analysis).
struct Usual
{
    UsualSorting sorting;
    QHash<Path, UsualSuggestion> suggestions;
    QHash<Path, int> overrides;

    // The same destinations, suggestions and choices (the engine's services are not compared).
    friend bool operator==(const Usual& a, const Usual& b)
    {
        return a.sorting.destinations() == b.sorting.destinations() && a.suggestions == b.suggestions &&
               a.overrides == b.overrides;
    }
};

} // namespace quorvane
