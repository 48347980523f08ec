#pragma once

#include "platform/Clock.h"

#include <QList>
#include <QPointer>
#include <optional>

namespace quorvane::test {

// A clock that stands still until the test moves it forward. Timers fire from `advance` only, in
// the order they fall due (the order they were started for equal times), each with `now` set to its
// time; timers started by a firing action fire in the same `advance` when they fall within it.
class ManualClock final : public platform::Clock
{
public:
    Duration now() const override { return m_now; }
    void singleShot(Duration delay, const QObject* context, std::function<void()> action) override;

    // Moves the time forward by `step`, firing the timers due by then.
    void advance(Duration step);
    // Timers neither fired nor cancelled by their context's end.
    int pendingCount() const;
    // When the next pending timer falls due; none without one.
    std::optional<Duration> nextDue() const;

private:
    struct Timer
    {
        Duration due;
        QPointer<const QObject> context;
        std::function<void()> action;
    };

    Duration m_now{0};
    QList<Timer> m_timers; // in due order, the earlier started first among equal times
};

} // namespace quorvane::test
