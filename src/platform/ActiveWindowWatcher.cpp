#include "platform/ActiveWindowWatcher.h"

namespace quorvane::platform {

ActiveWindowWatcher::ActiveWindowWatcher(QObject* parent)
    : QObject(parent)
{
    // Each change is told first, then whether the new active window is another program's.
    connect(this, &ActiveWindowWatcher::activeWindowChanged, this,
            [this] { m_otherApplicationActive = false; });
    connect(this, &ActiveWindowWatcher::otherApplicationActivated, this,
            [this] { m_otherApplicationActive = true; });
}

} // namespace quorvane::platform
