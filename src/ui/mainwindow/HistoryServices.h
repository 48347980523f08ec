#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace quorvane {

class Executor;

// What the History tab needs from the rest of the application, handed in by whoever builds the main
// window (the coordinator's executor, undo and state in the application; plain functions in tests).
struct HistoryServices
{
    // The executor over the journal; none when the journal could not be opened.
    std::function<std::shared_ptr<Executor>()> executor;
    // Whether an undo is under way.
    std::function<bool()> isUndoing;
    // Asks for an undo of the run, and whether files modified since the tidy go back too. Whether
    // the undo started.
    std::function<bool(std::int64_t runID, bool restoringModified)> undo;
    // The symbol of a run's title as stored (none: no title).
    std::function<QString(const std::optional<QString>& title)> symbolFor;
    // The current time; none: the system clock.
    std::function<QDateTime()> now;
};

} // namespace quorvane
