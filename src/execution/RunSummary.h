#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

namespace quorvane {

// One line of the history list: a run with the counts of the files it moved and trashed. Identified
// by its id.
struct RunSummary
{
    std::int64_t id = 0;
    QDateTime startedAt; // UTC
    std::optional<QDateTime> undoneAt;
    std::optional<QString> title;
    int moved = 0;   // steps of kind move or convert that did not fail
    int trashed = 0; // steps of kind trash that did not fail

    friend bool operator==(const RunSummary&, const RunSummary&) = default;
};

} // namespace quorvane
