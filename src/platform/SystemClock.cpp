#include "platform/SystemClock.h"

#include <QDeadlineTimer>
#include <QTimer>
#include <algorithm>

namespace quorvane::platform {

Clock::Duration SystemClock::now() const
{
    return Duration(QDeadlineTimer::current(Qt::PreciseTimer).deadline());
}

void SystemClock::singleShot(Duration delay, const QObject* context, std::function<void()> action)
{
    Q_ASSERT(context);
    QTimer::singleShot(std::max(delay, Duration::zero()), Qt::PreciseTimer, context, std::move(action));
}

} // namespace quorvane::platform
