#pragma once

#include <QString>
#include <optional>

namespace quorvane {

// One file of a run as the history shows it.
struct RunItem
{
    QString source;
    std::optional<QString> destination; // none for a file moved to the Trash

    friend bool operator==(const RunItem&, const RunItem&) = default;
};

} // namespace quorvane
