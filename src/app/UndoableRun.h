#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace quorvane {

// The newest journal run that can still be undone. A run restored at start carries its id alone; a
// run that just ended carries its count and title too. Never compared: every write notifies.
struct UndoableRun
{
    std::int64_t id = 0;
    std::optional<int> count;     // the operations it completed, when known
    std::optional<QString> title; // its title, when known
};

} // namespace quorvane
