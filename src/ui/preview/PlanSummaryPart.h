#pragma once

#include <QString>

namespace quorvane {

// One part of the preview footer's sentence and what it tells: the footer shortens the parts that
// matter least first when the whole sentence does not fit.
struct PlanSummaryPart
{
    enum class Kind
    {
        nothing, // "Aucune opération", "Aucune opération cochée"
        moves,
        download,
        renames,
        copies,
        binned,
        toCheck,
        ignored
    };

    Kind kind = Kind::nothing;
    QString text;

    bool operator==(const PlanSummaryPart&) const = default;
};

} // namespace quorvane
