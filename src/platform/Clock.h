#pragma once

#include <QObject>
#include <chrono>
#include <functional>

namespace quorvane::platform {

// Time as the application's timers see it: a monotonic reading and single-shot timers. The
// application passes the system's (`SystemClock`) to what runs timers; tests pass one they move
// forward by hand.
class Clock
{
public:
    using Duration = std::chrono::milliseconds;

    virtual ~Clock() = default;

    // Time from an arbitrary origin; never goes back.
    virtual Duration now() const = 0;

    // Calls `action` once on `context`'s thread when `delay` has passed (a delay of zero or less:
    // as soon as the event loop turns), never from inside this call. Nothing happens when `context`
    // is destroyed first: destroying the context is how a timer is cancelled. `context` is required.
    virtual void singleShot(Duration delay, const QObject* context, std::function<void()> action) = 0;
};

} // namespace quorvane::platform
