#pragma once

#include <QDateTime>
#include <cstdint>
#include <optional>

namespace quorvane {

// One executed plan, as a row of the journal's table "run".
struct Run
{
    std::int64_t id = 0;
    QDateTime startedAt; // UTC
    std::optional<QDateTime> undoneAt;

    friend bool operator==(const Run&, const Run&) = default;
};

} // namespace quorvane
