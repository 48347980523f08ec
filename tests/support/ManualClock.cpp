#include "ManualClock.h"

#include <algorithm>

namespace quorvane::test {

void ManualClock::singleShot(Duration delay, const QObject* context, std::function<void()> action)
{
    Q_ASSERT(context);
    const Timer timer{m_now + std::max(delay, Duration::zero()), context, std::move(action)};
    const auto at = std::upper_bound(m_timers.begin(), m_timers.end(), timer.due,
                                     [](Duration due, const Timer& other) { return due < other.due; });
    m_timers.insert(at, timer);
}

void ManualClock::advance(Duration step)
{
    const Duration end = m_now + std::max(step, Duration::zero());
    while (!m_timers.isEmpty() && m_timers.first().due <= end) {
        const Timer timer = m_timers.takeFirst();
        m_now = timer.due;
        if (timer.context)
            timer.action();
    }
    m_now = end;
}

int ManualClock::pendingCount() const
{
    return int(
        std::count_if(m_timers.cbegin(), m_timers.cend(), [](const Timer& t) { return bool(t.context); }));
}

std::optional<ManualClock::Duration> ManualClock::nextDue() const
{
    for (const Timer& timer : m_timers)
        if (timer.context)
            return timer.due;
    return std::nullopt;
}

} // namespace quorvane::test
