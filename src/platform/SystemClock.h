#pragma once

#include "platform/Clock.h"

namespace quorvane::platform {

// The system's monotonic clock and Qt's precise timers, which never fire early.
class SystemClock final : public Clock
{
public:
    Duration now() const override;
    void singleShot(Duration delay, const QObject* context, std::function<void()> action) override;
};

} // namespace quorvane::platform
